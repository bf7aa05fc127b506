"""Runs the program as a user behind a proxy would, with a home and an environment of their own."""

import copy
import json
import os
import re
import select
import shlex
import subprocess
import time
from pathlib import Path

from .authorization import USER

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / os.environ.get("MIRKELVM_BUILD", "build/release")
AUTHORITY = BUILD / "tests/authority"
SHIPPED = BUILD / "mirkelvm"
# The same program, but its sign-in trusts the stand-ins.
STANDIN = BUILD / "tests/mirkelvm_standin"
TOOLCHAIN = ROOT / "build/machines/toolchain.tar.gz"
# For each program that a test runs to its end: below the test's own bound in pytest.ini, so that a program that
# hangs is ended, and named, before the test is.
COMMAND_BOUND = 540
# For a program that runs at a terminal: one that has not ended by then waits there, for an answer.
TERMINAL_BOUND = 60


def quoted(*words):
    """Words, paths among them, as part of a line that is split as a shell splits it, by `User.run`, pexpect or the
    program's own shell: each stays one word, blanks and all."""
    return shlex.join(map(str, words))


# As root, a test takes a user of its own, who owns nothing on this machine but what the test gives it.
UNUSED = 54321


def as_caller():
    """The user and group of the caller, and the words that make a command theirs. The clone may lie where only root
    can read, as under /root: reading any file is all that such a caller keeps of root's powers."""
    if os.getuid() != 0:
        return os.getuid(), os.getgid(), []
    keep_reading = ["--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search"]
    return UNUSED, UNUSED, ["setpriv", f"--reuid={UNUSED}", f"--regid={UNUSED}", "--clear-groups", *keep_reading]


class User:
    def __init__(self, services, home, program=SHIPPED):
        self.services = services
        self.home = home
        self.program = program
        self.credentials = home / ".mirkel/credentials.json"
        self.toolchains = home / ".mirkel/toolchains"
        self.temporary = home / "tmp"
        self.temporary.mkdir(parents=True)
        self.environment = {
            "HOME": str(home),
            "TMPDIR": str(self.temporary),
            "PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
            "HTTPS_PROXY": services.proxy,
            "SSL_CERT_FILE": str(services.ca_file),
            # Who ran the suite: under sudo, or in scripts/guest, which tells as sudo does, that is not this process.
            "SUDO_UID": os.environ.get("SUDO_UID", str(os.getuid())),
            "SUDO_GID": os.environ.get("SUDO_GID", str(os.getgid())),
        }
        self.on_terminal = False  # see at_a_terminal

    def store_sign_in(self):
        self.credentials.parent.mkdir(exist_ok=True)
        self.credentials.write_text(json.dumps({"user": USER, "access_token": self.services.authorization.token}))

    def at_a_terminal(self):
        """This user, but each command that `run` runs, and so `output`, `failed` and `error`, starts at a terminal of
        its own, as `run_at_a_terminal` starts it."""
        user = copy.copy(self)
        user.on_terminal = True
        return user

    def run(self, line, stdout=subprocess.PIPE, **changes):
        """Runs `mirkelvm LINE` at home. `changes` set variables, or unset them with None."""
        command = self._command(line, changes) | {"stdout": stdout}
        if self.on_terminal:
            return run_at_a_terminal(command)
        return subprocess.run(**command, timeout=COMMAND_BOUND)

    def start(self, line, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, ignoring=None, **changes):
        """Starts `mirkelvm LINE` in a process group of its own, as a terminal starts a job, and in a session of its
        own too: whatever the program starts stays in that session, whichever group it leads. With the signal
        `ignoring` ignored, if given, as `nohup` or a script's `&` start a program.

        Out of reach of the suite's process group, it is ended when this process ends, however that ends."""
        command = self._command(line, changes) | {"stdin": stdin}
        if ignoring:
            trap = f"trap '' {ignoring.name.removeprefix('SIG')}; exec \"$@\""
            command["args"] = ["sh", "-c", trap, "sh", *command["args"]]
        command["args"] = ["setpriv", "--pdeathsig", "KILL", "--", *command["args"]]
        return subprocess.Popen(**command, stdout=stdout, start_new_session=True)

    def _command(self, line, changes):
        return {
            "args": [self.program, *shlex.split(line)],
            "env": {name: str(value) for name, value in (self.environment | changes).items() if value is not None},
            "cwd": self.home,
            "stdin": subprocess.DEVNULL,
            "stderr": subprocess.PIPE,
            "encoding": "utf-8",
        }

    def output(self, line, **changes):
        """The output of a command that must succeed."""
        result = self.run(line, **changes)
        assert (result.returncode, result.stderr) == (0, ""), result.stdout + result.stderr
        return result.stdout

    def failed(self, line, **changes):
        """The whole result of a command that must fail."""
        result = self.run(line, **changes)
        assert result.returncode == 1 and result.stderr.startswith("Error: "), result.stdout + result.stderr
        return result

    def error(self, line, **changes):
        """The logged message of a command that must fail."""
        return self.failed(line, **changes).stdout.split("ERROR mirkelvm - ")[1].removesuffix("\n")

    def create(self, line, **changes):
        """The identifier that a command prints last."""
        return re.findall("[0-9a-f]{24}", self.output(line, **changes))[-1]


def run_at_a_terminal(command):
    """Runs a command, given as keywords of `subprocess.Popen`, in a session of its own, whose controlling terminal is a
    new pseudo-terminal, and its standard input too. Its output and errors go where `command` says, to be judged as
    any other's. Whatever the program writes on the terminal itself fails the test at once, and so does a wait there
    beyond TERMINAL_BOUND: a question, such as OpenSSL's for a pass phrase, which it asks on /dev/tty.

    `setsid --ctty` makes the terminal the controlling one and execs at once, as the child that Popen forks does: no
    code runs in a fork of this process, which has threads."""
    controller, terminal = os.openpty()
    shown = b""

    def read_terminal():
        nonlocal shown
        while select.select([controller], [], [], 0)[0]:
            try:
                shown += os.read(controller, 1024)
            except OSError:  # EIO: the terminal is open no more
                return

    try:
        command = command | {"args": ["setsid", "--ctty", *command["args"]], "stdin": terminal}
        with subprocess.Popen(**command) as process:
            os.close(terminal)
            terminal = None
            deadline = time.monotonic() + TERMINAL_BOUND
            while True:
                try:
                    stdout, stderr = process.communicate(timeout=0.1)
                    break
                except subprocess.TimeoutExpired:
                    read_terminal()
                    if shown or time.monotonic() > deadline:
                        process.kill()
            read_terminal()
    finally:
        os.close(controller)
        if terminal is not None:
            os.close(terminal)
    assert not shown, f"the program wrote on its terminal: {shown!r}"
    assert process.returncode != -9, f"the program waited at its terminal for {TERMINAL_BOUND} s"
    return subprocess.CompletedProcess(process.args[2:], process.returncode, stdout, stderr)
