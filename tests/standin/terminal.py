"""The interactive shell on a pseudo-terminal."""

import os
import re
import subprocess
import termios
import time

import pexpect
import ptyprocess

from .user import quoted

ESCAPE = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


class Terminal(pexpect.spawn):
    """pexpect's terminal, but with its program spawned rather than forked from this process: the stand-ins answer from
    other threads of it, and a fork's child could hang on a lock that one of them held, before it ran a thing.
    `setsid` makes the program the leader of a session of its own, with the pseudo-terminal as its controlling
    terminal, so that a Ctrl-C typed there reaches the foreground group."""

    def _spawnpty(self, args, env, cwd, dimensions, **_):
        # pexpect gives a preexec_fn and echo too, which Shell leaves as they are: none, and on.
        ours, theirs = os.openpty()
        try:
            termios.tcsetwinsize(ours, dimensions)
            terminal = [(os.POSIX_SPAWN_DUP2, theirs, number) for number in (0, 1, 2)]
            # Nothing else that this process was given open, as pexpect and subprocess close it too.
            others = [(os.POSIX_SPAWN_CLOSE, number) for number in map(int, os.listdir("/proc/self/fd")) if number > 2]
            command = ["/usr/bin/setsid", "--ctty", "/usr/bin/env", f"--chdir={cwd}", "--", *args]
            pid = os.posix_spawn(command[0], command, env, file_actions=terminal + others)
        except BaseException:
            os.close(ours)
            raise
        finally:
            os.close(theirs)
        return ptyprocess.PtyProcess(pid, ours)


class Shell:
    def __init__(self, user, *args, **changes):
        environment = user.environment | {"TERM": "xterm"} | changes
        # pexpect splits a command that comes without arguments, so it gets one line.
        command = quoted(user.program, *args)
        self.child = Terminal(command, env=environment, cwd=user.home, encoding="utf-8", dimensions=(24, 300))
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


class Pane:
    """The shell in a tmux pane of its own, for what the terminal shows rather than what the program wrote."""

    def __init__(self, user, directory, columns):
        self.tmux = ["tmux", "-S", str(directory / "tmux"), "-f", "/dev/null"]
        environment = [f"{name}={value}" for name, value in (user.environment | {"TERM": "screen"}).items()]
        shell = ["-c", user.home, "env", "-i", *environment, user.program]
        keep = ["set-option", "-w", "remain-on-exit", "on"]  # so that the screen can be read once the shell has ended
        try:
            self._tmux("new-session", "-d", "-x", columns, "-y", 10, *shell, ";", *keep)
            self.await_rows(lambda rows: rows and rows[-1].endswith("›"))
        except BaseException:
            self.__exit__()  # the server would outlive the test, since no `with` block ends it
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        # Unchecked: a server that failed to start may have ended already.
        subprocess.run([*self.tmux, "kill-server"], capture_output=True)

    def _tmux(self, *words):
        return subprocess.run([*self.tmux, *map(str, words)], check=True, capture_output=True, text=True).stdout

    def rows(self):
        """The rows of the screen, up to the last that shows something of the program."""
        screen = self._tmux("capture-pane", "-p").split("\nPane is dead")[0]
        return screen.rstrip("\n").splitlines()

    def await_rows(self, ready, timeout=30):
        deadline = time.monotonic() + timeout
        while not ready(self.rows()):
            assert time.monotonic() < deadline, self.rows()
            time.sleep(0.05)
        return self.rows()

    def type(self, *keys):
        self._tmux("send-keys", *keys)

    def ended(self):
        return self._tmux("display-message", "-p", "#{pane_dead}") == "1\n"
