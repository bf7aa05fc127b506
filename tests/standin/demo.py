"""Builds the example image and boots it. scripts/demo and the boot test both go through here.

    python3 -m standin.demo DIRECTORY
"""

import json
import os
import re
import subprocess
import sys
from pathlib import Path
from typing import NamedTuple

from .image_files import programs
from .kalvo import kalvo_digest
from .user import COMMAND_BOUND, ROOT

FIRMWARE = "/usr/share/OVMF/OVMF_CODE_4M.fd"
FIRMWARE_SETTINGS = "/usr/share/OVMF/OVMF_VARS_4M.fd"


def missing_from_kernel():
    """What this kernel lacks of what a build needs on the host: nbd, vfat, both or nothing."""
    present = {
        "nbd": Path("/sys/class/block/nbd0").exists(),
        "vfat": "vfat" in Path("/proc/filesystems").read_text().split(),
    }
    return [name for name, found in present.items() if not found]


class Build(NamedTuple):
    image: Path
    ima: dict  # the digest of each path in the IMA lists that the console received
    kalvo: dict  # the same for its Kalvo lists


def build_image(directory, in_guest):
    runner = [ROOT / "scripts/guest", directory] if in_guest else [ROOT / "scripts/as-root"]
    python = ["env", f"PYTHONPATH={ROOT / 'tests'}", "/usr/bin/python3", "-B"]
    subprocess.run([*runner, *python, "-m", "standin.walkthrough", directory], check=True, timeout=COMMAND_BOUND)
    if not in_guest:
        subprocess.run([*runner, "chown", "-R", f"{os.getuid()}:{os.getgid()}", directory], check=True)

    uploaded = json.loads((directory / "uploaded.json").read_text())
    version, deployment = uploaded["version"], uploaded["deployment"]
    return Build(
        directory / "home/image.raw",
        version["ima_approval_list"]["hashes"] | deployment["ima_data"]["approval_list"]["hashes"],
        version["kalvo_approval_list"]["hashes"] | deployment["kalvo_data"]["approval_list"]["hashes"],
    )


def boot(image):
    """Boots the image under UEFI, without changing it. Gives what its init printed."""
    console = subprocess.run(
        ["qemu-system-x86_64", "-machine", "q35", "-accel", "tcg", "-m", "512M", "-snapshot"]
        + ["-nodefaults", "-display", "none", "-nic", "none", "-no-reboot", "-serial", "stdio"]
        + ["-drive", f"if=pflash,format=raw,readonly=on,file={FIRMWARE}"]
        + ["-drive", f"if=pflash,format=raw,file={FIRMWARE_SETTINGS}"]
        + ["-drive", f"if=none,id=disk,format=raw,file=./{image.name}", "-device", "nvme,drive=disk,serial=1"],
        cwd=image.parent,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        encoding="utf-8",
        errors="replace",
        timeout=300,
        check=True,
    ).stdout
    report = re.search("init: started\n(.*)init: done", console, re.DOTALL)
    if not report:
        raise RuntimeError(f"the image did not boot:\n{console}")
    return report[1]


def measurements(report):
    """The digest of each path that the kernel measured."""
    return {path: digest for digest, path in re.findall(r"^measured: 10 \w+ ima-\w+ \w+:(\w+) (\S+)", report, re.M)}


def kalvo_digests(image):
    """The Kalvo digest of each program on the image's disk, computed here."""
    return {path: kalvo_digest(content) for path, content in programs(image).items()}


def compare(title, source, found, received):
    """Shows each digest found above the one that the console received. Gives how many of them agree, out of how many."""
    print(f"\n{title}")
    paths = [*found, *(path for path in received if path not in found)]
    for path in paths:
        ours, theirs = found.get(path, "nothing"), received.get(path, "nothing")
        print(f"{path}\n    {source:15}{ours}\n    {'the console':15}{theirs}  {'same' if ours == theirs else 'DIFFERENT'}")
    return sum(found.get(path) == received.get(path) for path in paths), len(paths)


def main(directory):
    missing = missing_from_kernel()
    if missing:
        print(f"This kernel has no {' and no '.join(missing)}, so the commands run in a QEMU guest.", flush=True)
    build = build_image(directory, in_guest=bool(missing))

    print("\nBooting the image under UEFI, with the kernel enforcing IMA appraisal of every file.\n", flush=True)
    report = boot(build.image)
    print(report.partition("measured: ")[0], end="")

    ima = compare("IMA, a SHA-256 of each file:", "the kernel", measurements(report), build.ima)
    kalvo = compare(
        "Kalvo, a SHA-256 of the executable segments of each program, read here from the image's disk:",
        "computed here",
        kalvo_digests(build.image),
        build.kalvo,
    )
    print(f"\nThe image is {build.image}\n")
    print("{} of {} files: the kernel's measurement equals the uploaded digest".format(*ima))
    print("{} of {} programs: the digest of their executable segments equals the uploaded Kalvo digest".format(*kalvo))
    return 0 if all(agree == total > 0 for agree, total in (ima, kalvo)) else 1


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]).resolve()))
