"""An interrupted build unwinds as a failed one does. The `builder` fixture then checks that nothing is left behind."""

import fcntl
import json
import os
import signal
import time
from pathlib import Path

import pytest
from rig import (
    ALL_PARTITIONS,
    BUILD_DATA,
    BUILD_DEPLOYMENT,
    BUILD_IMAGE,
    await_file,
    configure,
    device,
    file,
    raw,
    script,
    sound_ext4,
    stub,
)
from standin.messages import Answer
from standin.processes import await_waiting, left_behind
from standin.services import DOWNLOAD
from standin.terminal import Shell

STALLED = f"https://{DOWNLOAD}/stalled"
# Starts a child of its own, as a script that runs a tool would, and names it in a file once it is under way.
SLOW = 'sleep 60 & echo $! >"$HOME/moment"; wait'


# Each preparation gives how to tell that its slow step is under way. Only a render is looked for inside the build's
# tree: a walk there holds its directories open, and would make an unmount of the build fail as busy.


def stub_began(user, _):
    """A stub has named its child, or begun the last step."""
    return (user.home / "moment").exists()


def stall_asked_for(_, services):
    return any(request.path == "/stalled" for request in services.requests)


def rendering(user, _):
    """The rendered file was made."""
    try:
        return any(user.temporary.glob("mirkelvm-*/**/rendering"))
    except FileNotFoundError:  # a build removes its tree as it ends
        return False


def slow(program):
    def prepare(user, _):
        stub(user, program, SLOW)
        return stub_began

    return prepare


def last_step(program, first_word="*"):
    """Makes the run of `program` with which a build ends take a second, while the signal that comes waits for it."""

    def prepare(user, _):
        stub(user, program, f'case "$1" in {first_word}) touch "$HOME/moment"; sleep 1;; esac')
        return stub_began

    return prepare


def slow_pki_script(user, _):
    script(user.toolchains / "current/pki/deployment_pki.sh", f'cp keys/* "$2"; {SLOW}')
    return stub_began


def stalled_download(config):
    def prepare(user, services):
        services.script(Answer(body=b"begun", stall=True), path="/stalled")
        destination = {"image": "/stalled", "deployment": "/usr/stalled", "data": "/var/stalled"}[config]
        configure(user, config, raw(96 if config == "image" else 8), files=[file(STALLED, destination)])
        return stall_asked_for

    return prepare


def long_render(user, _):
    """A template of 20 KB that ends in seven loops nested over 20 items, each pass searching a MiB: it would go on
    for days."""
    (user.home / "vars.json").write_text(json.dumps({"items": list(range(20)), "big": "a" * 2**20}))
    loops = "{% for i in items %}" * 7 + "{% if '#' in big %}#{% endif %}" + "{% endfor %}" * 7
    (user.home / "long.j2").write_text("setting = 1\n" * 1700 + loops)
    configure(user, "data", raw(8), files=[file(user.home / "long.j2", "/var/rendering", template=True)])
    return rendering


def slow_unmount(user, services):
    stub(user, "umount", 'touch "$HOME/unmounting"; sleep 1')
    return stalled_download("data")(user, services)


def await_moment(user, services, process, moment):
    """Until the slow step is under way, as `moment` tells."""
    deadline = time.monotonic() + 300
    while not moment(user, services):
        assert process.poll() is None, process.communicate()
        assert time.monotonic() < deadline, "the slow step never came"
        time.sleep(0.05)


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
    # The work is complete once these end, and the signal still ends the build as an interrupt.
    "kill during the last unmount": (BUILD_DATA, last_step("umount"), signal.SIGTERM, False),
    "hang-up during the last disconnect": (BUILD_IMAGE, last_step("qemu-nbd", "--disconnect"), signal.SIGHUP, False),
}


@pytest.mark.parametrize("line, prepare, number, group", INTERRUPTS.values(), ids=INTERRUPTS)
def test_an_interrupt_stops_the_build_soon_and_uploads_nothing(builder, services, line, prepare, number, group):
    for config in "image", "deployment", "data":
        configure(builder, config, raw(96 if config == "image" else 8))
    moment = prepare(builder, services)
    process = builder.start(line)
    await_moment(builder, services, process, moment)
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
    assert left_behind(process.pid) == [], "the build left a process behind"


@pytest.mark.parametrize("ignored", [True, False], ids=["ignored", "caught"])
def test_a_hang_up_that_the_build_was_started_ignoring_stays_ignored(builder, ignored):
    """As under `nohup`: the build goes on through the hang-up during its last unmount, and makes the whole disk."""
    configure(builder, "data", raw(8), dirs=[{"path": "/var/www"}])
    last_step("umount")(builder, None)
    process = builder.start(BUILD_DATA, ignoring=signal.SIGHUP if ignored else None)
    await_file(builder.home / "moment", process)
    process.send_signal(signal.SIGHUP)
    out, err = process.communicate(timeout=120)

    if ignored:
        assert (process.returncode, err) == (0, ""), out + err
        with sound_ext4(builder.home / "disk.raw", "varfs") as var:
            assert (var / "www").is_dir()
    else:
        assert process.returncode == -signal.SIGHUP and "interrupted by SIGHUP" in err, out + err
    assert left_behind(process.pid) == []


def test_a_second_ctrl_c_does_not_cut_the_unwinding_short(builder, services):
    moment = slow_unmount(builder, services)
    process = builder.start(BUILD_DATA)
    await_moment(builder, services, process, moment)
    os.killpg(process.pid, signal.SIGINT)
    await_file(builder.home / "unmounting")
    os.killpg(process.pid, signal.SIGINT)
    out, _ = process.communicate(timeout=120)
    assert process.returncode == -signal.SIGINT
    assert out.endswith("interrupted by SIGINT\n") and "WARN" not in out, out


@pytest.mark.parametrize("prepare", [slow("mkfs.ext4"), last_step("umount")], ids=["mkfs", "the last unmount"])
def test_ctrl_c_in_the_shell_ends_the_command_and_the_prompt_returns(builder, prepare):
    configure(builder, "data", raw(8))
    prepare(builder, None)
    with Shell(builder) as shell:
        shell.child.sendline(BUILD_DATA)
        await_file(builder.home / "moment")
        shell.child.sendintr()
        output = shell.await_prompt()
        assert output.endswith("interrupted by SIGINT\n") and "WARN" not in output, output
        shell.child.sendline("quit")
        shell.await_end()
        assert shell.child.exitstatus == 0


def stopped(process, number):
    """Sends the signal, and gives the time until the program has ended, with its outputs."""
    process.send_signal(number)
    sent = time.monotonic()
    out, err = process.communicate(timeout=10)
    return time.monotonic() - sent, out, err


# A configuration named by the user is read as its writer sends it.
FIFOS = {
    "-c": ("data-disk create -c data.fifo", "data.fifo", signal.SIGINT),
    "--vars": (f"{BUILD_DATA} --vars vars.fifo", "vars.fifo", signal.SIGTERM),
}


@pytest.mark.parametrize("line, fifo, number", FIFOS.values(), ids=FIFOS)
def test_a_signal_ends_the_wait_for_a_configuration(builder, line, fifo, number):
    configure(builder, "data", raw(8))
    os.mkfifo(builder.home / fifo)
    process = builder.start(line)
    try:
        await_waiting(process)
        took, out, err = stopped(process, number)
    finally:
        process.kill()
    print(f"{line}: {took:.3f} s from {number.name} to the end")
    assert process.returncode == -number and f"interrupted by {number.name}" in err, out + err
    assert took < 1 and left_behind(process.pid) == []


def fifo_device(user, make_device):
    """A FIFO whose name is that of a block device in sysfs."""
    fifo = user.home / "fifo" / Path(make_device(8)).name
    fifo.parent.mkdir()
    os.mkfifo(fifo)
    configure(user, "data", device(str(fifo)))
    return BUILD_DATA, f"{fifo} is not a block device"


def fifo_vdso(user, _):
    vdso = user.toolchains / "current/bin/vdso.so"
    vdso.unlink()
    os.mkfifo(vdso)
    configure(user, "deployment", raw(8))
    return BUILD_DEPLOYMENT, (
        f"Failed to initialize KalvoManifestGenerator for toolchain {user.toolchains}/current: IO error while "
        "generating hash: the source path is neither a regular file nor a symlink to a regular file"
    )


@pytest.mark.parametrize("prepare", [fifo_device, fifo_vdso])
def test_a_file_that_is_not_a_file_is_refused(builder, services, loop_device, prepare):
    line, message = prepare(builder, loop_device)
    process = builder.start(line)
    try:
        out, err = process.communicate(timeout=60)
    finally:
        process.kill()
    assert (process.returncode, out.split("ERROR mirkelvm - ")[-1]) == (1, f"{message}\n"), out + err
    assert [request for request in services.requests if request.method != "GET"] == []


def test_output_that_nobody_reads_holds_up_no_signal(builder, loop_device):
    """As `mirkelvm -vv data-disk create … | less` with a pager that does not read."""
    configure(builder, "data", device(loop_device(16)), dirs=[{"path": f"/var/d{n}"} for n in range(200)])
    reader, writer = os.pipe()
    fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
    process = builder.start(f"-vv {BUILD_DATA}", stdout=writer)
    os.close(writer)
    try:
        read = b""
        while b"creating directory" not in read:  # the disk is mounted
            read += os.read(reader, 4096)
        await_waiting(process)
        took, _, err = stopped(process, signal.SIGTERM)
    finally:
        os.close(reader)  # if the signal did not end it, the build goes on to its end, and releases everything
        process.wait(timeout=300)
    print(f"blocked output: {took:.3f} s from SIGTERM to the end")
    assert process.returncode == -signal.SIGTERM and "interrupted by SIGTERM" in err, err
    assert took < 1 and left_behind(process.pid) == []
