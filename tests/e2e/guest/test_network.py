"""scripts/guest with a network: a build in the guest uploads to services on this machine's loopback.

QEMU's user network is restricted here, so the guest can connect to nothing but the one address that QEMU forwards to
the stand-ins. Each connection to it starts a BusyBox nc on this machine, which connects to their loopback port.
"""

import json
import re
import shlex
import subprocess

from standin.console import ORG
from standin.guest import run_in_guest
from standin.user import TOOLCHAIN

PROXY = "10.0.2.100:3128"
BUILD = f"image version create --org {ORG} --image {'1' * 24} -c image.yaml -n 1.0"


def test_a_build_in_the_guest_uploads_its_version_to_the_console_here(user, services):
    user.toolchains.mkdir()
    subprocess.run(["tar", "-xf", TOOLCHAIN, "-C", user.toolchains, "--transform=s|^1.0-x86_64|current|"], check=True)
    disk = {"type": "raw", "path": "image.raw", "size_mib": 64}
    (user.home / "image.yaml").write_text(json.dumps({"disk": [disk], "dirs": [], "files": []}))

    network = f"--network=restrict=on,guestfwd=tcp:{PROXY}-cmd:/bin/busybox nc 127.0.0.1 {services.port}"
    environment = user.environment | {"HTTPS_PROXY": f"http://{PROXY}"}
    command = ["env", *(f"{name}={value}" for name, value in environment.items()), user.program, *shlex.split(BUILD)]
    guest = run_in_guest(network, user.home, *command, cwd=user.home)

    assert guest.returncode == 0, guest.stdout + guest.stderr
    [(identifier, version)] = services.console.versions.items()
    assert re.findall("[0-9a-f]{24}", guest.stdout) == [identifier]
    assert {"/sbin/init", "/sbin/trovand"} <= version["ima_approval_list"]["hashes"].keys()
    assert (user.home / "image.raw").stat().st_size == 64 << 20
