"""What the program and its children are doing, as /proc tells."""

import os
import time
from pathlib import Path


def _status(pid):
    """The fields of /proc/PID/stat after the command's name, which may hold blanks: the state first."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1].split()


def _state_and_session(pid):
    stat = _status(pid)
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


def await_busy(process, seconds):
    """Until the program has spent so much processor time: it is at work on something long."""
    deadline = time.monotonic() + 60
    while True:
        assert process.poll() is None, process.communicate()
        assert time.monotonic() < deadline, "the program never came to work"
        stat = _status(process.pid)
        if (int(stat[11]) + int(stat[12])) / os.sysconf("SC_CLK_TCK") >= seconds:  # user and system time
            return
        time.sleep(0.02)


def _running():
    """The session and command line of each process that has not ended."""
    for entry in Path("/proc").glob("[0-9]*"):
        try:
            state, session = _state_and_session(entry.name)
            if state not in "ZX":
                yield session, (entry / "cmdline").read_text().replace("\0", " ").strip()
        except (FileNotFoundError, ProcessLookupError):  # it has just ended
            continue


def left_behind(session):
    """What still runs in a session: whatever the program started, whichever process group it leads."""
    return [command for in_session, command in _running() if in_session == session]


def running_with(word):
    """The command lines that hold `word`, of processes that have not ended."""
    return [command for _, command in _running() if word in command]
