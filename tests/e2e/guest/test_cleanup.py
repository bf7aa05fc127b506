"""What the suite's conftest.py does as a test ends: it removes a passed test's files and nothing beyond them, and it
fails a test that forked beside threads."""

import os
import re
import stat

from standin.guest import run_in_guest
from standin.tiny_suite import run_here, tiny_run

# Run in scripts/guest, as root, who may mount. The last test looks at what the others left, once their directories have
# been removed.
MOUNTS_LEFT = """
import os
import stat
import subprocess
from pathlib import Path

OUTSIDE = Path(os.environ["TMPDIR"], "outside")  # on the file system of the run's scratch, but beyond it
LEFT = {}


def test_binds_a_directory_in(tmp_path):
    OUTSIDE.mkdir()
    (OUTSIDE / "kept").touch()
    OUTSIDE.chmod(0o500)
    LEFT["bound directory"] = OUTSIDE
    (tmp_path / "bound").mkdir()
    subprocess.run(["mount", "--bind", OUTSIDE, tmp_path / "bound"], check=True)


def test_mounts_a_closed_tmpfs(tmp_path):
    LEFT["tmpfs"] = tmp_path / "tmpfs"
    LEFT["tmpfs"].mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=0500", "tmpfs", LEFT["tmpfs"]], check=True)
    (LEFT["tmpfs"] / "kept").touch()


def test_then_finds_each_as_it_was():
    found = {row: (oct(stat.S_IMODE(path.stat().st_mode)), os.listdir(path)) for row, path in LEFT.items()}
    assert found == {"bound directory": ("0o500", ["kept"]), "tmpfs": ("0o500", ["kept"])}
"""


def test_a_passed_test_takes_nothing_of_what_it_left_mounted(tmp_path):
    guest = run_in_guest(tmp_path, *tiny_run(tmp_path, MOUNTS_LEFT), cwd=tmp_path)

    assert guest.returncode == 0, guest.stdout + guest.stderr
    basetemp = "/run/tmp/mirkelvm tests ü 0/pytest-of-root/pytest-0"
    for mount in ["test_binds_a_directory_in0/bound", "test_mounts_a_closed_tmpfs0/tmpfs"]:
        assert f"Left behind: {basetemp}/{mount} (a mount)" in guest.stdout.splitlines()


# A process that each test leaves swaps closed directories of the test's with links to one outside, until the run has
# ended: a removal that goes by names may change what a link that has just taken a directory's name leads to. Such a
# removal falls to it about four times in five, so five tests try it.
LINKS_LEFT = """
import os
import subprocess
import sys
import time

import pytest

SWAPPING = '''
import ctypes, os, sys

# With RENAME_EXCHANGE, two names trade what they stand for at once.
exchange, AT_FDCWD, RENAME_EXCHANGE = ctypes.CDLL(None).renameat2, -100, 2
run = os.getppid()
for number in range(10):
    os.mkdir(f"closed{number}", 0o500)
    os.symlink(sys.argv[1], f"link{number}")
open("swapping", "x").close()
while os.getppid() == run:
    for number in range(10):
        exchange(AT_FDCWD, f"closed{number}".encode(), AT_FDCWD, f"link{number}".encode(), RENAME_EXCHANGE)
'''


@pytest.mark.parametrize("attempt", range(5))
def test_leaves_a_process_that_swaps_its_closed_directories_with_links_out(tmp_path, attempt):
    subprocess.Popen([sys.executable, "-c", SWAPPING, os.environ["OUTSIDE"]], cwd=tmp_path)
    while not (tmp_path / "swapping").exists():
        time.sleep(0.01)
"""


def test_a_passed_test_changes_nothing_through_a_link_not_even_one_swapped_in_meanwhile(tmp_path):
    outside = tmp_path / "outside"
    outside.mkdir()
    (outside / "kept").touch()
    outside.chmod(0o500)
    # With -s, the leftover processes hold the run's output open: so it is over once they are, and they end with it.
    run = run_here(tmp_path, LINKS_LEFT, "-s", OUTSIDE=str(outside))

    assert run.returncode == 0, run.stdout + run.stderr
    assert (oct(stat.S_IMODE(outside.stat().st_mode)), os.listdir(outside)) == ("0o500", ["kept"])


FORK_BESIDE_A_THREAD = """
import os
import threading


def test_forks_beside_a_thread_of_its_own():
    done = threading.Event()
    thread = threading.Thread(target=done.wait)
    thread.start()
    child = os.fork()
    if child == 0:
        os._exit(0)
    os.waitpid(child, 0)
    done.set()
    thread.join()
"""


def test_a_test_that_forks_beside_threads_fails_where_it_forked(tmp_path):
    run = run_here(tmp_path, FORK_BESIDE_A_THREAD)

    # What it runs passes: its end fails it, and names where it forked.
    assert run.returncode == 1 and "1 passed" in run.stdout, run.stdout + run.stderr
    teardown = r"ERROR at teardown of test_forks_beside_a_thread_of_its_own _+\n"
    assert re.search(teardown + "this process forked while it had other threads, at:\n", run.stdout)
    assert "in test_forks_beside_a_thread_of_its_own\n    child = os.fork()" in run.stdout

