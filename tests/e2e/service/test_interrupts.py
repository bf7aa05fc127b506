"""A file that the user names is read as its writer sends it, and a signal ends the wait at once, and the program by
that signal; unless the program was started with it ignored."""

import contextlib
import json
import os
import signal
import time

import pytest
from standin.console import ORG, oid
from standin.processes import await_busy, await_waiting, left_behind
from standin.services import hashed_name

UPLOAD = f"image version upload --org {ORG} --file"
LIST = "organization list"

# Each names a FIFO that no writer opens, or reads standard input from a writer that sends nothing. Paths are taken
# at home, where the program runs, and "{authority}" is the name of the stand-ins' authority in a hashed directory.
WAITS = {
    "stored credentials": (LIST, ".mirkel/credentials.json", signal.SIGTERM, {}),
    "--ca-certificate": ("--ca-certificate ca.pem organization list", "ca.pem", signal.SIGINT, {}),
    "--file": (f"{UPLOAD} v.json", "v.json", signal.SIGHUP, {}),
    "--file /dev/stdin": (f"{UPLOAD} /dev/stdin", None, signal.SIGTERM, {}),
    "SSL_CERT_FILE": (LIST, "roots.pem", signal.SIGINT, {"SSL_CERT_FILE": "roots.pem"}),
    "SSL_CERT_DIR": (
        LIST,
        "certs/{authority}.0",
        signal.SIGTERM,
        {"SSL_CERT_FILE": None, "SSL_CERT_DIR": "certs"},
    ),
}


@pytest.mark.parametrize("line, fifo, number, changes", WAITS.values(), ids=WAITS)
def test_a_signal_ends_the_wait_for_a_writer(user, services, line, fifo, number, changes):
    if fifo:
        fifo = user.home / fifo.format(authority=hashed_name(services.ca_file))
        fifo.parent.mkdir(exist_ok=True)
        fifo.unlink(missing_ok=True)
        os.mkfifo(fifo)
    reader, writer = os.pipe()
    process = user.start(line, stdin=reader, **changes)
    os.close(reader)
    try:
        await_waiting(process)
        process.send_signal(number)
        sent = time.monotonic()
        out, err = process.communicate(timeout=10)
        took = time.monotonic() - sent
    finally:
        os.close(writer)
        process.kill()

    print(f"{line}: {took:.3f} s from {number.name} to the end")
    assert process.returncode == -number, out + err
    assert f"interrupted by {number.name}" in err
    assert took < 1, f"it took {took:.1f} s to stop"
    assert services.requests == [] and left_behind(process.pid) == [] and os.listdir(user.temporary) == []


def test_a_signal_ends_the_walk_of_a_hashed_directory_among_names_that_cannot_be_opened(user, services):
    """None of them waits in a read, where a signal would end the wait: a million take the program seconds."""
    certificates = user.home / "certs"
    certificates.mkdir()
    name = hashed_name(services.ca_file)
    for suffix in range(1_000_000):
        os.symlink("deleted.pem", certificates / f"{name}.{suffix}")
    process = user.start(LIST, SSL_CERT_FILE=None, SSL_CERT_DIR="certs")
    try:
        await_busy(process, 1)
        process.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        out, err = process.communicate(timeout=10)
        took = time.monotonic() - sent
    finally:
        process.kill()

    print(f"{took:.3f} s from SIGTERM to the end")
    assert process.returncode == -signal.SIGTERM and "interrupted by SIGTERM" in err, out + err
    assert took < 1, f"it took {took:.1f} s to stop"
    assert services.requests == []


def credentials_through_a_fifo(user):
    """Makes the stored sign-in a FIFO. Gives a function that sends the sign-in through it."""
    stored = user.credentials.read_bytes()
    user.credentials.unlink()
    os.mkfifo(user.credentials)

    def send():
        with open(user.credentials, "wb") as fifo:
            fifo.write(stored)

    return send


def test_a_fifo_and_standard_input_are_read_as_their_writers_send(user, services):
    image = user.create(f"image create --org {ORG} -n web")
    lists = {"ima_approval_list": {"hashes": {}}, "kalvo_approval_list": {"hashes": {}}}
    version = {"_id": oid("f" * 24), "image": oid(image), "version": "1.0"} | lists
    send_credentials = credentials_through_a_fifo(user)
    reader, writer = os.pipe()
    process = user.start(f"{UPLOAD} /dev/stdin", stdin=reader)
    os.close(reader)

    await_waiting(process)
    send_credentials()
    await_waiting(process)
    os.write(writer, json.dumps(version).encode())
    os.close(writer)
    out, err = process.communicate(timeout=60)
    assert (process.returncode, err) == (0, ""), out + err
    assert [record["image"] for record in services.console.versions.values()] == [oid(image)]


@pytest.mark.parametrize(
    "number, ignored",
    [(signal.SIGHUP, True), (signal.SIGINT, True), (signal.SIGTERM, True), (signal.SIGHUP, False)],
    ids=["SIGHUP ignored", "SIGINT ignored", "SIGTERM ignored", "SIGHUP caught"],
)
def test_a_signal_that_the_program_is_started_ignoring_stays_ignored(user, services, number, ignored):
    """As under `nohup`, or after a script's `command &`: the request goes on through the signal, and succeeds."""
    send_credentials = credentials_through_a_fifo(user)
    process = user.start(LIST, ignoring=number if ignored else None)
    try:
        await_waiting(process)
        process.send_signal(number)
        if ignored:
            await_waiting(process)
            send_credentials()
        out, err = process.communicate(timeout=60)
    finally:
        process.kill()

    if ignored:
        assert (process.returncode, err) == (0, ""), out + err
        assert "0123456789abcdef01234567 Acme" in out
        assert [request.path for request in services.requests] == ["/cli/org"]
    else:
        assert process.returncode == -number and f"interrupted by {number.name}" in err, out + err
        assert services.requests == []


def test_a_signal_after_the_last_look_for_one_still_ends_the_program_by_it(user):
    """As `mirkelvm --help | less`, with a pager that has stopped, and then `kill`: the help is a success, and the
    signal cuts short its last write, which looks for none. A script must still stop."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    with contextlib.suppress(BlockingIOError):
        while True:
            os.write(writer, b"full")
    os.set_blocking(writer, True)
    process = user.start("--help", stdout=writer)
    os.close(writer)
    try:
        await_waiting(process)
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=10)
    finally:
        os.close(reader)
        process.kill()
    assert (process.returncode, err) == (-signal.SIGTERM, "")
