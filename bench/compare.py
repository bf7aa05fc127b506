"""Times mirkelvm against its peers. Each figure is a ratio of medians within this run. See scripts/bench."""

import hashlib
import json
import os
import shlex
import shutil
import statistics
import subprocess
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

from standin.console import ORG, oid
from standin.messages import envelope
from standin.services import CONSOLE, Services
from standin.user import AUTHORITY, ROOT, User, quoted

BUILD = f"server deployment create --org {ORG} --server {ORG} --version {ORG} --config config.yaml"


def run(user, words):
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    subprocess.run(words, env=user.environment, cwd=user.home, check=True, **quiet)


def ours(user, line):
    return [user.program, *shlex.split(line)]


def medians(user, rounds, *commands):
    """Runs the commands by turns, so that a change in the machine's load meets all of them."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for command, seconds in zip(commands, times):
            start = time.perf_counter()
            run(user, command)
            seconds.append(time.perf_counter() - start)
    return [statistics.median(seconds) for seconds in times]


def verdict(limit, met):
    return f"{limit}: {'met' if met else 'MISSED'}"


def report(work, time_taken, peer, time_of_peer, bound):
    ratio = time_taken / time_of_peer
    limit = verdict(f"at most {bound}", ratio <= bound)
    print(f"| {work} | {time_taken:.3f} s | {peer}: {time_of_peer:.3f} s | {ratio:.2f} | {limit} |", flush=True)


@contextmanager
def loop_device(backing):
    with backing.open("wb") as file:
        file.truncate(1536 << 20)
    device = subprocess.check_output(["losetup", "--find", "--show", backing], text=True).strip()
    try:
        yield device
    finally:
        subprocess.run(["losetup", "--detach", device], check=True)


def install_toolchain(user):
    """Just enough for a deployment, with a PKI script that copies ready-made keys."""
    current = user.toolchains / "current"
    (current / "bin").mkdir(parents=True)
    (current / "bin/vdso.so").touch()
    keys = current / "pki/keys"
    keys.mkdir(parents=True)
    make_keys = ["./deployment_pki.sh", "-o", keys, "-s", ORG, "-d", ORG]
    subprocess.run(make_keys, cwd=ROOT / "tests/standin/toolchain", check=True, capture_output=True)
    (current / "pki/deployment_pki.sh").write_text('#!/bin/sh\ncp keys/* "$2"\n')
    (current / "pki/deployment_pki.sh").chmod(0o755)


@contextmanager
def source_files(user, count, size):
    directory = user.home / "files"
    directory.mkdir()
    block = os.urandom(min(size, 1 << 20))
    for number in range(count):
        with (directory / f"{number:05}").open("wb") as file:
            file.writelines(block for _ in range(size // len(block)))
    yield directory
    shutil.rmtree(directory)


def compare_builds(user, device):
    install_toolchain(user)
    config = {
        "disk": [{"type": "device", "path": device}],
        "dirs": [{"path": "/usr/files"}],
        "files": [{"source": "files/*", "destination": "/usr/files"}],
    }
    (user.home / "config.yaml").write_text(json.dumps(config))
    (user.home / "mount").mkdir()
    build, script = ours(user, BUILD), [ROOT / "bench/peer.sh", device, "files", "mount"]

    with source_files(user, 1, 1 << 30) as files:
        building, scripted, hashing = medians(user, 7, build, script, ["openssl", "dgst", "-sha256", files / "00000"])
        report("one file of 1 GiB", building, "`bench/peer.sh`", scripted, 0.45)
        report("the same", building, "`openssl dgst -sha256` of the file", hashing, 1.15)
        run(user, ["/usr/bin/time", "--format=%M", "--output=peak", *build])
        peak = int((user.home / "peak").read_text()) / 1024
        print(f"| peak memory for that file | {peak:.1f} MiB | | | {verdict('below 25 MiB', peak < 25)} |", flush=True)

    with source_files(user, 10_000, 8 << 10):
        user.services.script(*[envelope(oid(ORG))] * 9)  # the stand-in's own checking is not the subject
        building, scripted = medians(user, 9, build, script)
        report("10,000 files of 8 KiB", building, "`bench/peer.sh`", scripted, 0.6)


def compare_uploads(user):
    def upload_of(count):
        digests = (hashlib.sha256(b"%d" % number).hexdigest() for number in range(count))
        hashes = {f"/usr/share/{digest[:2]}/{digest[2:12]}": digest for digest in digests}
        record = [oid(ORG), oid(ORG), "1.0", {"hashes": hashes}, {"hashes": {}}]
        (user.home / f"{count}.json").write_text(json.dumps(record))
        return ours(user, f"image version upload --org {ORG} --file {count}.json")

    user.services.script(*[envelope(oid(ORG))] * 2 * 7)
    large, small = medians(user, 7, upload_of(100_000), upload_of(25_000))
    report("`image version upload`, 100,000 entries", large, "25,000 entries", small, 5)


def compare_requests(user):
    ca_file = user.environment.pop("SSL_CERT_FILE")
    bundle = user.home / "bundle.pem"
    bundle.write_text(Path("/etc/ssl/certs/ca-certificates.crt").read_text() + Path(ca_file).read_text())
    bearer = f"Authorization: Bearer {user.services.authorization.token}"
    curl = ["curl", "--fail", "--cacert", bundle, "--header", bearer, f"https://{CONSOLE}/cli/org"]
    listing, fetching = medians(user, 51, ours(user, f"--ca-certificate {quoted(ca_file)} organization list"), curl)
    report("one-shot `organization list`", listing, "curl", fetching, 0.8)


def main():
    print("| work | mirkelvm | peer | ratio | limit |\n|---|---|---|---|---|", flush=True)
    with Services(AUTHORITY) as services, tempfile.TemporaryDirectory(dir="/dev/shm") as memory:
        user = User(services, Path(memory) / "home")
        user.store_sign_in()
        with loop_device(Path(memory) / "disk.raw") as device:
            compare_builds(user, device)
        compare_uploads(user)
        compare_requests(user)


if __name__ == "__main__":
    main()
