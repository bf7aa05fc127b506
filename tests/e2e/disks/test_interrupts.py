"""An interrupted build unwinds as a failed one does. The `builder` fixture then checks that nothing is left behind."""

import json
import os
import signal
import time
from pathlib import Path

import pytest
from rig import ALL_PARTITIONS, BUILD_DATA, BUILD_DEPLOYMENT, BUILD_IMAGE, configure, file, raw, script, stub
from standin.messages import Answer
from standin.services import DOWNLOAD
from standin.terminal import Shell

STALLED = f"https://{DOWNLOAD}/stalled"
# Starts a child of its own, as a script that runs a tool would, and names it in a file once it is under way.
SLOW = 'sleep 60 & echo $! >"$HOME/moment"; wait'


def slow(program):
    return lambda user, _: stub(user, program, SLOW)


def slow_pki_script(user, _):
    script(user.toolchains / "current/pki/deployment_pki.sh", f'cp keys/* "$2"; {SLOW}')


def stalled_download(config):
    def prepare(user, services):
        services.script(Answer(body=b"begun", stall=True), path="/stalled")
        destination = {"image": "/stalled", "deployment": "/usr/stalled", "data": "/var/stalled"}[config]
        configure(user, config, raw(96 if config == "image" else 8), files=[file(STALLED, destination)])

    return prepare


def long_render(user, _):
    """A template of 20 KB that ends in seven loops nested over 20 items, each pass searching a MiB: it would go on
    for days."""
    (user.home / "vars.json").write_text(json.dumps({"items": list(range(20)), "big": "a" * 2**20}))
    loops = "{% for i in items %}" * 7 + "{% if '#' in big %}#{% endif %}" + "{% endfor %}" * 7
    (user.home / "long.j2").write_text("setting = 1\n" * 1700 + loops)
    configure(user, "data", raw(8), files=[file(user.home / "long.j2", "/var/rendering", template=True)])


def slow_unmount(user, services):
    stalled_download("data")(user, services)
    stub(user, "umount", 'touch "$HOME/unmounting"; sleep 1')


def await_moment(user, services, process):
    """Until the slow step is under way: a stub has named its child, the stalled download was asked for, or the
    rendered file was made."""
    deadline = time.monotonic() + 300
    while (
        not (user.home / "moment").exists()
        and not any(r.path == "/stalled" for r in services.requests)
        and not any(user.temporary.glob("mirkelvm-*/**/rendering"))
    ):
        assert process.poll() is None, process.communicate()
        assert time.monotonic() < deadline, "the slow step never came"
        time.sleep(0.05)


def await_file(path):
    deadline = time.monotonic() + 60
    while not path.exists():
        assert time.monotonic() < deadline, f"{path.name} never appeared"
        time.sleep(0.05)


def running(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1][0] not in "ZX"
    except FileNotFoundError:
        return False


def send(process, number, group):
    """As a terminal does when keys are pressed or the line hangs up, or as `kill` does."""
    if group:
        os.killpg(process.pid, number)
    else:
        process.send_signal(number)


INTERRUPTS = {
    "Ctrl-C while mkfs runs": (BUILD_DATA, slow("mkfs.ext4"), signal.SIGINT, True),
    "kill during the deployment's download, with four partitions mounted and the version uploaded": (
        f"{BUILD_IMAGE} {ALL_PARTITIONS}",
        stalled_download("deployment"),
        signal.SIGTERM,
        False,
    ),
    "hang-up while the keys are made": (BUILD_DEPLOYMENT, slow_pki_script, signal.SIGHUP, True),
    "Ctrl-C while qemu-img runs": (BUILD_DEPLOYMENT, slow("qemu-img"), signal.SIGINT, True),
    "Ctrl-C during a long render": (f"{BUILD_DATA} --vars vars.json", long_render, signal.SIGINT, True),
}


@pytest.mark.parametrize("line, prepare, number, group", INTERRUPTS.values(), ids=INTERRUPTS)
def test_an_interrupt_stops_the_build_soon_and_uploads_nothing(builder, services, line, prepare, number, group):
    for config in "image", "deployment", "data":
        configure(builder, config, raw(96 if config == "image" else 8))
    prepare(builder, services)
    process = builder.start(line)
    await_moment(builder, services, process)
    uploads = [request for request in services.requests if request.method != "GET"]

    send(process, number, group)
    sent = time.monotonic()
    out, err = process.communicate(timeout=120)
    took = time.monotonic() - sent

    name = signal.Signals(number).name
    assert process.returncode == -number, out + err
    assert out.endswith(f"interrupted by {name}\n") and "WARN" not in out, out
    assert err.startswith("Error: ") and f"interrupted by {name}" in err
    assert took < 10, f"it took {took:.1f} s to stop"
    assert [request for request in services.requests if request.method != "GET"] == uploads
    if (builder.home / "moment").exists():
        assert not running((builder.home / "moment").read_text().strip()), "the slow step left its child behind"


def test_a_second_ctrl_c_does_not_cut_the_unwinding_short(builder, services):
    slow_unmount(builder, services)
    process = builder.start(BUILD_DATA)
    await_moment(builder, services, process)
    os.killpg(process.pid, signal.SIGINT)
    await_file(builder.home / "unmounting")
    os.killpg(process.pid, signal.SIGINT)
    out, _ = process.communicate(timeout=120)
    assert process.returncode == -signal.SIGINT
    assert out.endswith("interrupted by SIGINT\n") and "WARN" not in out, out


def test_ctrl_c_in_the_shell_ends_the_command_and_the_prompt_returns(builder):
    configure(builder, "data", raw(8))
    slow("mkfs.ext4")(builder, None)
    with Shell(builder) as shell:
        shell.child.sendline(BUILD_DATA)
        await_file(builder.home / "moment")
        shell.child.sendintr()
        output = shell.await_prompt()
        assert output.endswith("interrupted by SIGINT\n") and "WARN" not in output, output
        shell.child.sendline("quit")
        shell.await_end()
        assert shell.child.exitstatus == 0
