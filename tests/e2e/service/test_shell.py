"""The command line, and the shell on a pseudo-terminal."""

import signal
import termios
import time
from pathlib import Path

import pytest
from standin.authorization import refusal
from standin.console import ORG
from standin.messages import Answer, envelope
from standin.processes import running_with
from standin.terminal import Pane, Shell
from standin.user import STANDIN


@pytest.mark.parametrize(
    "line, status, stream, text",
    [
        ("--version", 0, "stdout", "mirkelvm 0.6.6\n"),
        ("help server", 0, "stdout", "Usage: mirkelvm server"),
        ("toolchain", 2, "stderr", "install"),
        ("sever list", 2, "stderr", "a similar subcommand exists: 'server'"),
        ("-v quit", 0, "stdout", ""),
        ("--verbose=true quit", 2, "stderr", "unexpected value 'true' for '--verbose'"),
        ("", 1, "stderr", "unable to read command from command line: not a terminal"),
    ],
)
def test_exit_status_and_stream(stranger, line, status, stream, text):
    result = stranger.run(line)
    assert result.returncode == status and text in getattr(result, stream)


def test_contexts_show_in_the_prompt_and_stand_in_for_options(user, services):
    image = user.create(f"image create --org {ORG} -n base")
    server = user.create(f"server create --org {ORG} -n web")
    user.credentials.write_text("neither read nor written")
    user.program = STANDIN
    with Shell(user) as shell:
        assert shell.banner == "MirkelVM version 0.6.6\nType 'help' for a list of commands.\n"
        for line, prompt, output in [
            ("server list", "mirkelvm", "ERROR mirkelvm - Not logged in\n"),
            ("login", "zoë", "Welcome, zoë!\n"),
            (f"image show --id {image}", "zoë:base", image),
            ("image version list", "zoë:base", "Version ID"),
            (f"organization show --id {ORG}", "zoë@Acme", "Acme"),
            ("server list", "zoë@Acme", server),
            (f"server show --id {server}", "zoë@Acme-web", server),
            (f"server show --id {ORG}", "zoë@Acme-web", "Server not found."),
            (f"image show --id {image}", "zoë@Acme:base-web", image),
            ("context unset image", "zoë@Acme-web", ""),
            (f"image show --id {image}", "zoë@Acme:base-web", image),
            ("context clear", "zoë-web", ""),
            ("server alert list", "zoë-web", "[]"),
            (f"image show --id {image}", "zoë:base-web", image),
            ("image delete", "zoë-web", "Image successfully deleted."),
            ("server delete", "zoë", "Server successfully deleted."),
        ]:
            assert output in shell.enter(line), line
            assert shell.prompt == prompt, line
    assert user.credentials.read_text() == "neither read nor written"


def test_cookies_last_from_one_command_to_the_next(user, services):
    user.program = STANDIN
    answer = envelope([])
    answer.headers["Set-Cookie"] = "sid=s1; Path=/; Secure; HttpOnly"
    with Shell(user) as shell:
        shell.enter("login")
        services.script(answer)
        shell.enter("organization list")
        shell.enter(f"server list --org {ORG}")
    assert [request.headers["Cookie"] for request in services.requests[-2:]] == [None, "sid=s1"]


def test_bad_lines_are_logged_and_the_shell_goes_on(stranger):
    with Shell(stranger) as shell:
        for line, text in [("image create -n 'open", "quotes"), ("help", "login to the application"), ("  ", "Usage:")]:
            output = shell.enter(line)
            assert output.startswith("ERROR mirkelvm - ") and text in output
        assert shell.enter("context clear -vv") == ""
        shell.child.sendline("quit")
        shell.await_end()
        assert shell.child.exitstatus == 0


def test_lines_can_be_edited_and_empty_ones_are_not_accepted(stranger):
    backspace, home, left = "\x7f", "\x01", "\x1b[D"
    with Shell(stranger) as shell:
        shell.enter(f"\nb€é{backspace}d{left}c{home}a")
        assert shell.accepted == "ab€cd"


def test_keys_edit_the_line_or_do_nothing(stranger):
    ctrl_left, alt_left, ctrl_right = "\x1b[1;5D", "\x1b[1;3D", "\x1b[1;5C"
    delete, home, end = "\x1b[3~", "\x1b[1~", "\x1b[4~"
    # Insert, Page Up and Down, F1 in three spellings, F5, Shift+F12, Up, Ctrl+Down
    idle = "\x1b[2~\x1b[5~\x1b[6~\x1bOP\x1b[1;5P\x1b[[A\x1b[15~\x1b[24;2~\x1b[A\x1b[1;5B"
    with Shell(stranger) as shell:
        for keys, line in [
            (f"ab cd{ctrl_left}x", "ab xcd"),
            (f"ab cd{alt_left}{alt_left}{ctrl_right}x", "abx cd"),
            (f"abc{home}{delete}\x1bOF{delete}x", "bcx"),
            (f"abc\x1bOH{end}x{idle}y", "abcxy"),
            (f"{delete}{idle}z", "z"),
        ]:
            shell.enter(keys)
            assert shell.accepted == line, repr(keys)
        assert shell.enter("organization\tlist") == "ERROR mirkelvm - Not logged in\n"


@pytest.mark.parametrize(
    "key, last_words",
    [
        ("d", "unable to read command from command line: end of input"),
        ("c", "unable to read command from command line: interrupted by SIGINT"),
    ],
)
def test_the_terminal_is_left_as_it_was(stranger, key, last_words):
    with Shell(stranger) as shell:
        shell.child.sendcontrol(key)
        assert last_words in shell.await_end() and shell.child.exitstatus != 0
        modes = termios.tcgetattr(shell.child.child_fd)[3]
        assert modes & termios.ECHO and modes & termios.ICANON


PROMPT = "? mirkelvm › "


# What was typed stays on the screen, and the message begins the row below it, which may be one that the line filled.
# The line editor itself writes "^D".
@pytest.mark.parametrize(
    "keys, rows, last, left, message",
    [
        (["image li"], [PROMPT + "image li"], "C-c", "", "interrupted by SIGINT"),
        ([], [PROMPT.rstrip()], "C-c", "", "interrupted by SIGINT"),
        (["x" * 57], [PROMPT + "x" * 57], "C-c", "", "interrupted by SIGINT"),
        (["x" * 60, "C-a"], [PROMPT + "x" * 57, "xxx"], "C-c", "", "interrupted by SIGINT"),
        ([], [PROMPT.rstrip()], "C-d", " ^D", "end of input"),
    ],
    ids=["typed", "nothing", "a full row", "the cursor on the row above", "ctrl-d"],
)
def test_a_prompt_that_ends_without_a_line_reports_on_a_line_of_its_own(stranger, tmp_path, keys, rows, last, left,
                                                                         message):
    with Pane(stranger, tmp_path, columns=70) as pane:
        for key in keys:
            pane.type(key)
        pane.await_rows(lambda shown: shown[-len(rows) :] == rows)
        pane.type(last)
        shown = pane.await_rows(lambda _: pane.ended())
    rows[-1] += left
    assert shown[-len(rows) - 1 :] == rows + [f"unable to read command from command line: {message}"]


def test_a_pane_whose_program_never_prompts_leaves_no_terminal_running(stranger, tmp_path):
    stranger.program = Path("/bin/cat")
    with pytest.raises(AssertionError):
        Pane(stranger, tmp_path, columns=70)
    deadline = time.monotonic() + 10
    while server := running_with(str(tmp_path / "tmux")):  # the server keeps the command line that started it
        assert time.monotonic() < deadline, server
        time.sleep(0.05)


def test_the_shell_starts_without_sudo(stranger):
    with Shell(stranger, "-vv", SUDO_UID="-1") as shell:
        assert shell.banner.splitlines()[:4] == [
            "INFO mirkelvm::os::linux - Lowering privileges back to user level.",
            "WARN mirkelvm::os::linux - Unable to parse SUDO_UID environment variable to u32.",
            "DEBUG mirkelvm - Unable to lower privileges. Did you run this with sudo?",
            "DEBUG mirkelvm - invalid digit found in string",
        ]


@pytest.mark.parametrize(
    "answers, path",
    [
        ([Answer(stall=True)], "/oauth/device/code"),  # in a transfer
        ([refusal("slow_down")] * 2, "/oauth/token"),  # in the pause of 10 s before the next poll
    ],
    ids=["transfer", "pause"],
)
def test_ctrl_c_ends_the_command_and_not_the_next(stranger, services, answers, path):
    stranger.program = STANDIN
    services.script(*answers, path=path)
    with Shell(stranger) as shell:
        shell.child.sendline("login")
        while [request.path for request in services.requests].count(path) < len(answers):
            time.sleep(0.05)
        started = time.monotonic()
        shell.child.sendintr()
        assert shell.await_prompt().endswith("ERROR mirkelvm - interrupted by SIGINT\n")
        assert time.monotonic() - started < 5
        assert "Welcome, zoë!" in shell.enter("login")


def test_sigterm_during_a_command_ends_the_shell_by_that_signal(stranger, services):
    stranger.program = STANDIN
    services.script(Answer(stall=True), path="/oauth/device/code")
    with Shell(stranger) as shell:
        shell.child.sendline("login")
        while not services.requests:
            time.sleep(0.05)
        shell.child.kill(signal.SIGTERM)
        assert "ERROR mirkelvm - interrupted by SIGTERM" in shell.await_end()
        assert shell.child.signalstatus == signal.SIGTERM
