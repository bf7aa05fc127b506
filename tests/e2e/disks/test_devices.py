"""Network block devices: builds side by side each get their own, and none waits for ever to get one."""

import fcntl
import os
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest
from rig import BUILD_DATA, await_file, busy_nbd_devices, configure, listing, raw, running, sound_ext4, stub, tool


def start_data_disk(user, name):
    """A data disk of its own, with a directory that names it, so that a disk written by another build shows."""
    configure(user, name, raw(8, f"{name}.raw"), dirs=[{"path": f"/var/{name}"}])
    return user.start(f"-v data-disk create -c {name}.yaml")


def finish(process, timeout=120):
    try:
        return process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        raise


@pytest.mark.parametrize("count", [2, 4])
def test_builds_started_at_the_same_moment_each_get_a_device_of_their_own(builder, count):
    # Each formats its device only once all have one, so that no device can be handed on from one to the next.
    barrier = f'touch "$HOME/formatting.$$"; until [ $(ls "$HOME" | grep -c formatting) = {count} ]; do sleep 0.1; done'
    stub(builder, "mkfs.ext4", barrier)
    names = [f"disk{number}" for number in range(count)]
    processes = [start_data_disk(builder, name) for name in names]
    devices = set()
    for name, process in zip(names, processes):
        out, err = finish(process)
        assert process.returncode == 0, out + err
        device = re.search(f"memory disk created for file {name}.raw at (/dev/nbd[0-7])\n", out)
        assert device, out
        devices.add(device[1])
        with sound_ext4(builder.home / f"{name}.raw", "varfs") as var:
            assert name in listing(var)
    assert len(devices) == count


# Does what qemu-nbd does when its connection hangs: its server leaves for a session of its own, names itself in its
# pid file and ignores SIGTERM, while the first process waits for it to report.
HANGING_CONNECTION = """
import fcntl, os, signal, sys, time
reader, writer = os.pipe()
if os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        nothing = os.open("/dev/null", os.O_RDWR)
        for number in 0, 1, 2:
            os.dup2(nothing, number)
        if "--pid-file" in sys.argv:
            pid_file = os.open(sys.argv[sys.argv.index("--pid-file") + 1], os.O_RDWR | os.O_CREAT, 0o600)
            fcntl.lockf(pid_file, fcntl.LOCK_EX)
            os.write(pid_file, f"{os.getpid()}\\n".encode())
        with open(os.environ["HOME"] + "/server", "w") as named:
            named.write(str(os.getpid()))
        time.sleep(600)
    os._exit(0)
os.close(writer)
os.read(reader, 1)
"""


def server_files():
    return [path.name for path in Path("/run").glob("mirkelvm-*") if path.name != "mirkelvm-nbd.lock"]


def hanging_connection(user):
    (user.home / "hanging.py").write_text(HANGING_CONNECTION)
    hanging = 'case "$1" in --connect) exec /usr/bin/python3 "$HOME/hanging.py" "$@";; esac'
    stub(user, "qemu-nbd", f'echo "$1" >>"$HOME/calls"; {hanging}')
    configure(user, "data", raw(8))


def assert_the_server_is_gone(user):
    assert not running((user.home / "server").read_text())
    assert server_files() == []
    assert (user.home / "calls").read_text() == "--connect\n", "it disconnected a device that it never connected"


def test_a_connection_that_never_completes_fails_in_time_and_leaves_nothing_running(builder):
    hanging_connection(builder)
    started = time.monotonic()
    assert builder.error(BUILD_DATA) == "error executing command qemu-nbd: it did not finish within 10 s"
    assert 10 <= time.monotonic() - started < 20
    assert_the_server_is_gone(builder)


def interrupted(process, number, moment):
    """Sends the signal once `moment` exists, and gives the time until the program has ended, with its output."""
    await_file(moment, process, timeout=120)
    os.killpg(process.pid, number)
    sent = time.monotonic()
    out, _ = finish(process)
    took = time.monotonic() - sent
    name = signal.Signals(number).name
    print(f"{moment.name}: {took:.3f} s from {name} to the end")
    assert process.returncode == -number and out.endswith(f"interrupted by {name}\n"), out
    assert took < 2, f"it took {took:.2f} s to stop"
    return out


@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM], ids=lambda number: number.name)
def test_a_signal_ends_a_connection_that_hangs_at_once(builder, number):
    hanging_connection(builder)
    interrupted(builder.start(BUILD_DATA), number, builder.home / "server")
    assert_the_server_is_gone(builder)


# The real connection, cut short while it is made or while the device settles after it.
MOMENTS = {
    "while it connects": 'touch "$HOME/moment"',
    "after it connected": f'{tool("sh", "-c", "command -v qemu-nbd").strip()} "$@" || exit; touch "$HOME/moment"; exit',
}


@pytest.mark.parametrize("moment", MOMENTS.values(), ids=MOMENTS)
def test_a_signal_during_a_real_connection_leaves_no_device_attached(builder, moment):
    stub(builder, "qemu-nbd", f'case "$1" in --connect) {moment};; esac')
    configure(builder, "data", raw(8))
    interrupted(builder.start(BUILD_DATA), signal.SIGTERM, builder.home / "moment")
    assert server_files() == []


def test_a_build_waiting_for_another_to_attach_is_interrupted_at_once(builder):
    configure(builder, "data", raw(8))
    busy_before = busy_nbd_devices()
    with open("/run/mirkelvm-nbd.lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        process = builder.start(BUILD_DATA)
        await_file(builder.home / "disk.raw", process)
        time.sleep(1)
        busy = busy_nbd_devices()
        os.killpg(process.pid, signal.SIGINT)
        sent = time.monotonic()
        out, _ = finish(process)
        took = time.monotonic() - sent
    assert process.returncode == -signal.SIGINT and out.endswith("interrupted by SIGINT\n"), out
    assert took < 1.5, f"it took {took:.2f} s to stop"
    assert busy == busy_before, "it attached a device while another build held the lock"
