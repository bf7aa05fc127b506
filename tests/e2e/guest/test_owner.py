"""scripts/guest tells the command who ran it, as sudo does: what a build makes there belongs to that user, who need not
be root. QEMU runs as that user, and can give a file to nobody else."""

import os
import shutil
import tempfile
from pathlib import Path

from standin.guest import run_in_guest
from standin.user import ROOT, SHIPPED

# As root, the test takes a user of its own, who owns nothing on this machine but the directory of the build.
UNUSED = 54321


def as_caller():
    """The user and group of the caller, and the words that make a command theirs. The clone may lie where only root
    can read, as under /root: reading any file is all that such a caller keeps of root's powers."""
    if os.getuid() != 0:
        return os.getuid(), os.getgid(), []
    keep_reading = ["--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search"]
    return UNUSED, UNUSED, ["setpriv", f"--reuid={UNUSED}", f"--regid={UNUSED}", "--clear-groups", *keep_reading]


def test_a_data_disk_made_in_the_guest_is_the_callers_alone():
    user, group, become = as_caller()
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch) / "work"
        shutil.copytree(ROOT / "examples", work)
        if become:
            shutil.chown(scratch, user, group)
            for path in [work, *work.rglob("*")]:
                os.chown(path, user, group, follow_symlinks=False)

        # The manual's recipe, as its reader types it.
        guest = run_in_guest(".", SHIPPED, "data-disk", "create", "--config", "data.yaml", cwd=work, caller=become)
        assert guest.returncode == 0, guest.stdout + guest.stderr
        disk = (work / "data.raw").stat()
        assert (disk.st_uid, disk.st_gid, disk.st_mode & 0o7777, disk.st_size) == (user, group, 0o600, 32 << 20)
