"""A build on a host whose own kernel appraises the files of ext4 file systems, as a shared build host may.

A policy once loaded stays until the machine stops, so scripts/test runs this file in a guest of its own, started
with GUEST_KERNEL_ARGUMENTS set to HOST_ARGUMENTS."""

import os
from pathlib import Path

import pytest
from rig import BUILD_DEPLOYMENT, appraised_digests, configure, device, file, sound_ext4, tool

HOST_ARGUMENTS = "ima_appraise=log ima_hash=sha1"
# The host hashes each file that root owns when it is last closed after writing, and stores its own digest.
HOST_POLICY = "appraise fsmagic=0xef53 fowner=0\n"


@pytest.fixture(scope="module")
def appraising_host():
    assert set(HOST_ARGUMENTS.split()) <= set(Path("/proc/cmdline").read_text().split()), __doc__
    security = Path("/sys/kernel/security")
    mounted_here = not (security / "ima").exists()
    if mounted_here:
        tool("mount", "-t", "securityfs", "securityfs", security)
    (security / "ima/policy").write_text(HOST_POLICY)
    yield
    if mounted_here:
        tool("umount", security)


def test_the_host_leaves_our_digests_in_place(appraising_host, builder, services, loop_device):
    program = builder.home / "program"
    program.write_bytes(Path("/usr/bin/true").read_bytes())
    disk = loop_device(8)
    configure(builder, "deployment", device(disk), files=[file(program, "/usr/bin/true", permissions=0o755)])
    builder.output(BUILD_DEPLOYMENT)

    uploaded = services.requests[-1].json()["ima_data"]["approval_list"]["hashes"]
    with sound_ext4(disk, "deployfs") as usr:
        assert os.stat(usr / "bin/true").st_uid == 0
        assert appraised_digests(usr, "/usr") | {"boot_aggregate": "0" * 64} == uploaded
