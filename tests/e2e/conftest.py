import contextlib
import os
import shutil
import stat
import subprocess
import tempfile
import traceback
from pathlib import Path

import pytest

pytest.register_assert_rewrite("standin.user")

from standin.services import Services
from standin.user import AUTHORITY, SHIPPED, User


def pytest_configure(config):
    """Puts the suite's scratch paths, tmp_path's and those of `tempfile`, below a directory whose name holds a blank
    and a letter beyond ASCII, as a clone's path may: so every test that joins a path into a line meets that case,
    wherever the suite runs."""
    scratch = Path(tempfile.gettempdir(), f"mirkelvm tests ü {os.getuid()}")
    # Made with its mode at once, whatever the umask, since suites that start side by side may find it made. Others may
    # pass through: tests show what they cannot reach beyond it.
    umask = os.umask(0o022)
    try:
        with contextlib.suppress(FileExistsError):
            scratch.mkdir(mode=0o755)
    finally:
        os.umask(umask)
    # The name is known beforehand: a directory that somebody else can change could change what the tests run.
    status = scratch.lstat()
    if not stat.S_ISDIR(status.st_mode) or status.st_uid != os.getuid() or stat.S_IMODE(status.st_mode) != 0o755:
        raise pytest.UsageError(f"{scratch} is not a directory of this user's own, with mode 0755")
    tempfile.tempdir = str(scratch)
    os.register_at_fork(before=_note_a_fork_beside_threads)
    config.stash[LEFT_BEHIND] = []


FORKS_BESIDE_THREADS = []


def _note_a_fork_beside_threads():
    # Called in this process just before it forks by os.fork, pty.fork or for a subprocess's preexec_fn, and not when
    # subprocess or posix_spawn start a program at once.
    if len(os.listdir("/proc/self/task")) > 1:
        FORKS_BESIDE_THREADS.append("".join(traceback.format_stack(limit=10)))


@pytest.fixture(autouse=True)
def no_fork_beside_threads():
    """A fork copies only the thread that called it: a lock that another held, of the allocator or of Python, stays
    held in the child, which can hang on it before it runs its program. The stand-ins answer from threads of this
    process, so a test that forks it while they run fails, on every Python, and not only where Python warns of it."""
    yield
    forks = FORKS_BESIDE_THREADS.copy()
    FORKS_BESIDE_THREADS.clear()
    if forks:
        pytest.fail("this process forked while it had other threads, at:\n" + "\n".join(forks), pytrace=False)


# A test that passes takes what it made with it: its tmp_path, and after a run in which every test passed, what the
# session's fixtures made too. Disk images and the like would otherwise stay for the three runs that pytest keeps, in
# a /tmp that may be held in memory. What a failed test made stays for whoever reads the failure, with the rest of its
# run.
BASETEMP = pytest.StashKey[Path]()
FAILED = pytest.StashKey[bool]()
LEFT_BEHIND = pytest.StashKey[list]()


@pytest.fixture(scope="session", autouse=True)
def basetemp(request, tmp_path_factory):
    """The directory of this run's tmp_path and tmp_path_factory directories."""
    request.config.stash[BASETEMP] = tmp_path_factory.getbasetemp()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    report = (yield).get_result()
    item.stash[FAILED] = item.stash.get(FAILED, False) or report.failed
    # The last report of a test comes once its fixtures have ended: nothing uses its directory any more.
    if call.when == "teardown" and not item.stash[FAILED] and "tmp_path" in item.funcargs:
        remove(item.funcargs["tmp_path"], item.config)


def pytest_sessionfinish(session, exitstatus):
    if exitstatus == pytest.ExitCode.OK and BASETEMP in session.config.stash:
        remove(session.config.stash[BASETEMP], session.config)


def remove(path, config):
    """Removes the tree, but not what is mounted in it: a disk that a test left mounted keeps what it holds. What cannot
    go is named at the end of the run, and fails no test."""
    # A directory that a test made closed to its owner, as a toolchain's may be, is opened first: only root removes
    # what such a directory holds without that.
    opening = ["find", path, "-xdev", "-type", "d", "!", "-perm", "-u=rwx", "-exec", "chmod", "u+rwx", "{}", ";"]
    subprocess.run(opening, capture_output=True)
    removal = subprocess.run(["rm", "-rf", "--one-file-system", "--", path], capture_output=True, text=True)
    if removal.returncode != 0:
        first, *more = removal.stderr.splitlines()
        config.stash[LEFT_BEHIND].append(f"{first} (and {len(more)} more)" if more else first)


def pytest_terminal_summary(terminalreporter, exitstatus, config):
    for line in config.stash[LEFT_BEHIND]:
        terminalreporter.write_line(f"Left behind: {line}")
    if exitstatus != pytest.ExitCode.OK and BASETEMP in config.stash:
        terminalreporter.write_line(f"Kept, since not every test passed: {config.stash[BASETEMP]}")


@pytest.fixture(scope="session")
def authority(tmp_path_factory):
    """The stand-ins' authority, copied to where the scratch paths are, since tests name its files in lines too."""
    return Path(shutil.copytree(AUTHORITY, tmp_path_factory.mktemp("authority"), dirs_exist_ok=True))


@pytest.fixture
def services(authority):
    with Services(authority) as running:
        yield running


@pytest.fixture
def stranger(services, tmp_path):
    """A user who has not signed in. They run the program through a link among the scratch paths, so that its own
    path holds a blank too, as it does in a clone whose path holds one."""
    program = tmp_path / "mirkelvm"
    program.symlink_to(SHIPPED)
    return User(services, tmp_path / "home", program)


@pytest.fixture
def user(stranger):
    stranger.store_sign_in()
    return stranger
