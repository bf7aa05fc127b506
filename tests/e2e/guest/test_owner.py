"""scripts/guest tells the command who ran it, as sudo does: what a build makes there belongs to that user, who need not
be root. QEMU runs as that user, and can give a file to nobody else."""

import os
import shutil
import tempfile
from pathlib import Path

from standin.guest import run_in_guest
from standin.user import ROOT, SHIPPED, as_caller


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
