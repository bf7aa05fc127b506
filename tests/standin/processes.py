"""What the program and its children are doing, as /proc tells."""

import time
from pathlib import Path


def _state_and_session(pid):
    stat = Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1].split()
    return stat[0], int(stat[3])


def await_waiting(process, settle=0.3):
    """Until the program has slept in one system call for a while: it waits for something that does not come."""
    deadline = time.monotonic() + 60
    seen, since = None, time.monotonic()
    while time.monotonic() - since < settle:
        assert process.poll() is None, process.communicate()
        assert time.monotonic() < deadline, "the program never came to wait"
        asleep = _state_and_session(process.pid)[0] == "S"
        call = Path(f"/proc/{process.pid}/syscall").read_text() if asleep else None
        if call is None or call != seen:
            seen, since = call, time.monotonic()
        time.sleep(0.02)


def left_behind(session):
    """What still runs in a session: whatever the program started, whichever process group it leads."""
    found = []
    for entry in Path("/proc").glob("[0-9]*"):
        try:
            state, in_session = _state_and_session(entry.name)
            if in_session == session and state not in "ZX":
                found.append((entry / "cmdline").read_text().replace("\0", " ").strip())
        except (FileNotFoundError, ProcessLookupError):  # it has just ended
            continue
    return found
