"""The interactive shell on a pseudo-terminal."""

import re

import pexpect

ESCAPE = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


class Shell:
    def __init__(self, user, *args, **changes):
        environment = user.environment | {"TERM": "xterm"} | changes
        self.child = pexpect.spawn(
            str(user.program), list(args), env=environment, cwd=user.home, encoding="utf-8", dimensions=(24, 300)
        )
        self.child.delaybeforesend = None
        self.banner = self.await_prompt()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.child.close(force=True)

    def await_prompt(self):
        """Waits for the prompt and notes it. Gives what was printed before."""
        self.child.expect(r"\x1b\[0;33m\? (.*?) \x1b\[0;90m›\x1b\[0m ", timeout=120)
        self.prompt = ESCAPE.sub("", self.child.match.group(1))
        self.child.waitnoecho(timeout=10)  # the editor has taken over the terminal
        return self.child.before.replace("\r\n", "\n")

    def enter(self, keys):
        """Types a line, and gives what the command prints."""
        self.child.sendline(keys)
        self.child.expect(r"✔ .*?· \x1b\[0;32m(.*?)\x1b\[0m\r\n")
        self.accepted = self.child.match.group(1)
        return self.await_prompt()

    def await_end(self):
        self.child.expect(pexpect.EOF)
        self.child.wait()
        return ESCAPE.sub("", self.child.before)
