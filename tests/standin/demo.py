"""Builds the example image and boots it. scripts/demo and the boot test both go through here.

    python3 -m standin.demo DIRECTORY
"""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

from .user import ROOT

FIRMWARE = "/usr/share/OVMF/OVMF_CODE_4M.fd"
FIRMWARE_SETTINGS = "/usr/share/OVMF/OVMF_VARS_4M.fd"


def kernel_can_build():
    return Path("/sys/class/block/nbd0").exists() and "vfat" in Path("/proc/filesystems").read_text().split()


def build_image(directory, in_guest):
    """Gives the image, and the digest of each path in the IMA lists that the console received."""
    runner = [ROOT / "scripts/guest", directory] if in_guest else [ROOT / "scripts/as-root"]
    python = ["env", f"PYTHONPATH={ROOT / 'tests'}", "/usr/bin/python3", "-B"]
    subprocess.run([*runner, *python, "-m", "standin.walkthrough", directory], check=True)
    if not in_guest:
        subprocess.run([*runner, "chown", "-R", f"{os.getuid()}:{os.getgid()}", directory], check=True)

    uploaded = json.loads((directory / "uploaded.json").read_text())
    lists = uploaded["version"]["ima_approval_list"], uploaded["deployment"]["ima_data"]["approval_list"]
    return directory / "home/image.raw", lists[0]["hashes"] | lists[1]["hashes"]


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


def main(directory):
    in_guest = not kernel_can_build()
    if in_guest:
        print("This kernel has no nbd or no vfat, so the commands run in a QEMU guest.", flush=True)
    image, approved = build_image(directory, in_guest)

    print("\nBooting the image under UEFI, with the kernel enforcing IMA appraisal.\n", flush=True)
    report = boot(image)
    print(report.partition("measured: ")[0])

    measured = measurements(report)
    print(f"{'File':32}{'The kernel measured':24}The console received")
    for path, digest in measured.items():
        received = approved.get(path, "nothing")
        print(f"{path:32}{digest[:20]:24}{received[:20]:24}{'same' if digest == received else 'DIFFERENT'}")
    print(f"\nThe image is {image}")
    return 0 if measured and measured.items() <= approved.items() else 1


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]).resolve()))
