"""What the suites' tests leave in their scratch directory: nothing when they pass, all they made when they fail. In
scripts/guest, that directory is in the guest's memory, so scripts/test has a failed run's copied out."""

import os

from standin.guest import run_in_guest
from standin.tiny_suite import run_here, tiny_run
from standin.user import ROOT, as_caller

TESTS = """
import subprocess

import pytest


@pytest.fixture(scope="session")
def shared(tmp_path_factory):
    return tmp_path_factory.mktemp("shared")


def test_passes(shared, tmp_path):
    (tmp_path / "made").touch()
    (tmp_path / "closed").mkdir()
    (tmp_path / "closed/made").touch()
    (tmp_path / "closed").chmod(0o500)


def test_fails(shared, tmp_path):
    (tmp_path / "made").touch()
    assert False


def test_passes_with_a_mount_left(tmp_path):
    (tmp_path / "mounted").mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", tmp_path / "mounted"], check=True)
    (tmp_path / "mounted/made").touch()
"""


def test_a_failed_run_in_the_guest_keeps_what_its_failed_tests_made_and_nothing_that_others_made(tmp_path):
    keep = [ROOT / "tests/standin/keep-scratch", tmp_path / "scratch"]  # as scripts/test runs a suite there
    guest = run_in_guest(tmp_path, *keep, *tiny_run(tmp_path, TESTS), cwd=tmp_path)

    assert guest.returncode == 1, guest.stdout + guest.stderr
    basetemp = "mirkelvm tests ü 0/pytest-of-root/pytest-0"  # in the guest's TMPDIR, /run/tmp
    kept = tmp_path / "scratch" / basetemp
    made = {path.relative_to(kept).as_posix() for path in kept.rglob("*") if not path.is_symlink()}
    # What was mounted is left in place, and so not copied either; the end of the run names it.
    left = "test_passes_with_a_mount_left0"
    assert made == {"shared0", "test_fails0", "test_fails0/made", left, f"{left}/mounted"}
    mount = f"/run/tmp/{basetemp}/{left}/mounted"
    assert f"Left behind: {mount} (a mount)" in guest.stdout.splitlines()


def test_a_passed_run_takes_what_its_fixtures_made_along(tmp_path):
    """Even a directory that a test closed to its owner, who is not root."""
    user, group, become = as_caller()
    own = tmp_path / "caller"
    own.mkdir()
    os.chown(own, user, group)
    run = run_here(own, TESTS, selected="::test_passes", caller=become)

    assert run.returncode == 0, run.stdout + run.stderr
    assert list(own.glob("mirkelvm tests ü */pytest-of-*/pytest-[0-9]*")) == []
