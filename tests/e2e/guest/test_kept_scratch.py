"""tests/standin/keep-scratch, through which scripts/test runs a suite in the guest: when the suite fails, what it left
in its TMPDIR, in the guest's memory, is copied out as its tests saw it, whoever runs QEMU. The shared folder takes no
security.* attributes, and from a user who is not root, no owners but theirs: a record beside the copy holds those."""

import hashlib
import os
import re
import stat
import subprocess

import pytest

from standin.guest import run_in_guest
from standin.user import ROOT, as_caller

KEEP = ROOT / "tests/standin/keep-scratch"
AS_ROOT = ROOT / "scripts/as-root"

FILE = "made/below/file"
IMA = "0x0404" + hashlib.sha256(b"seen\n").hexdigest()  # a digest of the file, as a build gives each
# What a failed suite may leave: directories at 0755, a file at 0640 of root and group 33 with an IMA digest, and a
# link.
FAIL = f"""
cd "$TMPDIR"
mkdir -m 0755 made made/below
echo seen >{FILE}
chmod 0640 {FILE}
chown 0:33 {FILE}
setfattr -n security.ima -v {IMA} {FILE}
ln -s below/file made/link
exit 3
"""
SEEN = {
    "made": {"mode": "0755", "owner": 0, "group": 0},
    "made/below": {"mode": "0755", "owner": 0, "group": 0},
    FILE: {"mode": "0640", "owner": 0, "group": 33, "security.ima": IMA},
    "made/link": {"mode": "0777", "owner": 0, "group": 0},
}


def as_kept(kept, record):
    """What each path below `kept` had, as its reader learns it: its mode from the copy, and its owner, group and
    attributes from the record where it names them, from the copy elsewhere."""
    paths = {}
    for path in kept.rglob("*"):
        status = path.lstat()
        attributes = {
            name: "0x" + os.getxattr(path, name, follow_symlinks=False).hex()
            for name in os.listxattr(path, follow_symlinks=False)
            if name.startswith(("user.", "security.ima"))  # the host may label what it stores with others of its own
        }
        paths[path.relative_to(kept).as_posix()] = {
            "mode": f"{stat.S_IMODE(status.st_mode):04o}",
            "owner": status.st_uid,
            "group": status.st_gid,
            **attributes,
        }
    for line in record.splitlines():
        if line.startswith("# file: "):
            named = paths[line.removeprefix("# file: ")]
        elif found := re.fullmatch(r"# (owner|group): (\d+)", line):
            named[found[1]] = int(found[2])
        elif found := re.fullmatch(r"([^#=]+)=(0x[0-9a-f]*)", line):
            named[found[1]] = found[2]
    return paths


@pytest.mark.parametrize("qemu_as_root", [False, True], ids=["by a caller who is not root", "by root"])
def test_a_failed_commands_files_are_kept_with_the_modes_owners_and_attributes_that_it_left(tmp_path, qemu_as_root):
    user, group, caller = as_caller()
    own = tmp_path / "caller"
    own.mkdir()
    os.chown(own, user, group)
    # Root through sudo, if the suite is not run by root: the test fails where it cannot have root.
    become = [AS_ROOT] if qemu_as_root else caller
    kept, record = own / "scratch", own / "scratch-not-kept.txt"
    guest = run_in_guest(own, KEEP, kept, "bash", "-c", FAIL, cwd=own, caller=become)

    assert guest.returncode == 3, guest.stdout + guest.stderr
    written = record.read_text() if record.exists() else ""
    assert as_kept(kept, written) == SEEN
    # Root gives every owner: only the attribute is left to be written down.
    assert ("# owner: " in written) != qemu_as_root
    assert (guest.stdout + guest.stderr).splitlines() == [
        f"keep-scratch: /run/tmp, as the command left it, is kept in {kept}",
        f"keep-scratch: what the copy lacks of owners and attributes is in {record}",
    ]
    if qemu_as_root:  # back to the suite's user, who removes a passed test's files
        subprocess.run([AS_ROOT, "chown", "-R", f"{os.getuid()}:{os.getgid()}", own], check=True)


def test_a_command_that_succeeds_keeps_nothing(tmp_path):
    guest = run_in_guest(tmp_path, KEEP, tmp_path / "scratch", "bash", "-c", 'touch "$TMPDIR/made"', cwd=tmp_path)

    assert (guest.returncode, guest.stdout + guest.stderr) == (0, "")
    assert list(tmp_path.iterdir()) == []
