"""These tests need root and a kernel with nbd and vfat. scripts/guest provides both."""

import os
import shutil
import time
from contextlib import ExitStack

import pytest
from standin.user import TOOLCHAIN

pytest.register_assert_rewrite("rig")

from rig import attached, busy_nbd_devices, mounts_under, tool


@pytest.fixture(scope="session")
def toolchain(tmp_path_factory):
    """The stand-in toolchain, but with one set of keys for all: making them is slow in an emulator."""
    assert os.geteuid() == 0 and os.path.exists("/dev/nbd0"), __doc__
    base = tmp_path_factory.mktemp("toolchain")
    tool("tar", "-xf", TOOLCHAIN, "-C", base)
    pki = base / "1.0-x86_64/pki"
    (pki / "keys").mkdir()
    tool("./deployment_pki.sh", "-o", "keys", "-s", "server", "-d", "deployment", cwd=pki)
    (pki / "deployment_pki.sh").write_text('#!/bin/sh\necho "$@" >"$HOME/pki-arguments"\ncp keys/* "$2"\n')
    return pki.parent


@pytest.fixture
def builder(user, toolchain):
    """A signed-in user with a toolchain. Whatever the test does, the program must leave nothing behind."""
    shutil.copytree(toolchain, user.toolchains / "current")
    busy_before = busy_nbd_devices()
    yield user
    assert mounts_under(user.temporary) == []
    assert os.listdir(user.temporary) == []
    deadline = time.monotonic() + 10  # the kernel lets go of a device shortly after it is disconnected
    while busy_nbd_devices() != busy_before and time.monotonic() < deadline:
        time.sleep(0.1)
    assert busy_nbd_devices() == busy_before


@pytest.fixture
def loop_device(tmp_path):
    """Makes an empty block device of so many MiB, with sectors of so many bytes."""
    with ExitStack() as stack:

        def make(size_mib, sector_size=512):
            tool("truncate", "--size", f"{size_mib}M", tmp_path / "device.raw")
            return stack.enter_context(attached(tmp_path / "device.raw", "--sector-size", sector_size))

        yield make
