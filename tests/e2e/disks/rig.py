"""Writes build configurations, and looks at built disks with tools that are not ours."""

import json
import os
import re
import subprocess
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

from standin.console import ORG

IMAGE, SERVER, VERSION = "1" * 24, "2" * 24, "3" * 24
BUILD_IMAGE = f"image version create --org {ORG} --image {IMAGE} -c image.yaml -n 1.0"
ALL_PARTITIONS = f"--rootfs-size 16 --server {SERVER} -d deployment.yaml --deployfs-size 8 --data-config data.yaml"
BUILD_DEPLOYMENT = f"server deployment create --org {ORG} --server {SERVER} --version {VERSION} -c deployment.yaml"
BUILD_DATA = "data-disk create -c data.yaml"


def tool(*words, **options):
    return subprocess.run([str(word) for word in words], check=True, capture_output=True, text=True, **options).stdout


def raw(size_mib, path="disk.raw"):
    return {"type": "raw", "path": str(path), "size_mib": size_mib}


def device(path):
    return {"type": "device", "path": path}


def file(source, destination, **members):
    return {"source": str(source), "destination": destination} | members


def configure(user, name, *disks, dirs=(), files=()):
    (user.home / f"{name}.yaml").write_text(json.dumps({"disk": disks, "dirs": dirs, "files": files}))


def script(path, body):
    path.parent.mkdir(exist_ok=True)
    path.write_text(f"#!/bin/sh\n{body}\n")
    path.chmod(0o755)


def stub(user, program, body):
    """Runs `body` before the real program, for this user."""
    real = tool("sh", "-c", f"command -v {program}").strip()
    script(user.home / "stubs" / program, f'{body}\nexec {real} "$@"')
    user.environment["PATH"] = f"{user.home}/stubs:{user.environment['PATH']}"


def mounts_under(directory):
    # /proc/mounts writes a blank, a tab, a newline or a backslash in a path as an octal escape.
    points = (line.split()[1] for line in Path("/proc/mounts").read_text().splitlines())
    unescaped = (re.sub(r"\\([0-7]{3})", lambda escape: chr(int(escape[1], 8)), point) for point in points)
    return [point for point in unescaped if point.startswith(str(directory))]


def running(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1][0] not in "ZX"
    except FileNotFoundError:
        return False


def await_file(path, process=None, timeout=60):
    """Until `path` exists, while the program, if one is given, still runs."""
    deadline = time.monotonic() + timeout
    while not path.exists():
        assert process is None or process.poll() is None, process.communicate()
        assert time.monotonic() < deadline, f"{path.name} never appeared"
        time.sleep(0.02)


def busy_nbd_devices():
    return {size.parent.name for size in Path("/sys/block").glob("nbd*/size") if size.read_text() != "0\n"}


@contextmanager
def attached(image, *options):
    loop = tool("losetup", "--find", "--show", "--partscan", *options, image).strip()
    try:
        yield loop
    finally:
        tool("losetup", "--detach", loop)


@contextmanager
def mounted(*arguments):
    with tempfile.TemporaryDirectory() as point:
        tool("mount", *arguments, point)
        try:
            yield Path(point)
        finally:
            tool("umount", "--lazy", point)  # qemu-nbd may not have closed its file yet


@contextmanager
def sound_ext4(disk, label):
    """The files of a file system that e2fsck finds nothing wrong with."""
    tool("e2fsck", "-fn", disk)
    assert tool("e2label", disk) == f"{label}\n"
    with mounted("-o", "ro", disk) as root:
        yield root


def listing(root):
    """Owner, group and mode of everything below `root`."""
    lines = tool("find", root, "-mindepth", "1", "-not", "-name", "lost+found", "-printf", r"%P %U:%G %m\n")
    return dict(line.split(" ", 1) for line in lines.splitlines())


def appraised_digests(root, prefix=""):
    """The digest of every file, having checked that its attribute says the same."""
    digests = {}
    for line in tool("find", ".", "-type", "f", "-exec", "sha256sum", "{}", "+", cwd=root).splitlines():
        digest, path = line.split("  ./")
        assert os.getxattr(root / path, "security.ima").hex() == "0404" + digest
        digests[f"{prefix}/{path}"] = digest
    return digests
