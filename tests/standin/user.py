"""Runs the program as a user behind a proxy would, with a home and an environment of their own."""

import json
import os
import re
import shlex
import subprocess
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


def quoted(*words):
    """Words, paths among them, as part of a line that is split as a shell splits it, by `User.run`, pexpect or the
    program's own shell: each stays one word, blanks and all."""
    return shlex.join(map(str, words))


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

    def store_sign_in(self):
        self.credentials.parent.mkdir(exist_ok=True)
        self.credentials.write_text(json.dumps({"user": USER, "access_token": self.services.authorization.token}))

    def run(self, line, stdout=subprocess.PIPE, **changes):
        """Runs `mirkelvm LINE` at home. `changes` set variables, or unset them with None."""
        return subprocess.run(**self._command(line, changes), stdout=stdout, timeout=COMMAND_BOUND)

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
