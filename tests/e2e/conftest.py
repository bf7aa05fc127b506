import contextlib
import os
import shutil
import stat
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
    """Removes the tree, but nothing beyond it. It enters no mount, as the mount table tells them, not even a directory
    of this file system bound there: a disk that a test left mounted keeps what it holds, and the mode of its root. It
    follows no link, not even one that a process which the test left running swaps in meanwhile. What cannot go is
    named at the end of the run, and fails no test."""
    left = []
    with _opened(path.parent, os.O_PATH | os.O_DIRECTORY) as parent:
        _remove_entry(parent, path.name, _mount_of(parent), path, left)
    if left:
        first, *more = left
        config.stash[LEFT_BEHIND].append(f"{first} and {len(more)} more" if more else first)


def _remove_entry(directory, name, mount, path, left):
    """Removes the entry `name` of an open directory, with all it holds, if it is on the mount `mount`. Gives whether it
    went, and adds what stays to `left`, with the reason. Each step is taken through a descriptor, or by a name in the
    directory that is open, never through a path that a leftover process could change."""
    try:
        with _opened(name, os.O_PATH | os.O_NOFOLLOW, dir_fd=directory) as entry:
            if _mount_of(entry) != mount:
                left.append(f"{path} (a mount)")
                return False
            if stat.S_ISDIR(os.stat(entry).st_mode):
                if not _empty(entry, mount, path, left):
                    return False
                os.rmdir(name, dir_fd=directory)
            else:
                os.unlink(name, dir_fd=directory)
            return True
    except FileNotFoundError:  # gone already, as a process that the test left may have taken it
        return True
    except OSError as error:
        left.append(f"{path} ({error.strerror})")
        return False


def _empty(directory, mount, path, left):
    """Removes what a directory, open as a path only, holds. Gives whether all of it went."""
    opened = f"/proc/self/fd/{directory}"  # this very directory, whatever its name holds by now
    mode = stat.S_IMODE(os.stat(directory).st_mode)
    if mode & 0o700 != 0o700:
        # A directory that a test closed to its owner, as a toolchain's may be, is opened first: only root removes
        # what such a directory holds without that.
        os.chmod(opened, mode | 0o700)
    with _opened(opened, os.O_RDONLY | os.O_DIRECTORY) as listing:
        # Each entry is tried, even after one that stays.
        return all([_remove_entry(listing, name, mount, path / name, left) for name in os.listdir(listing)])


def _mount_of(descriptor):
    """The id of the mount that an open file is on. The kernel takes it from the mount table, so a directory bound in
    from the same file system has one of its own, though its device number is the same."""
    with open(f"/proc/self/fdinfo/{descriptor}") as info:
        return next(int(line.split()[1]) for line in info if line.startswith("mnt_id:"))


@contextlib.contextmanager
def _opened(path, flags, dir_fd=None):
    descriptor = os.open(path, flags, dir_fd=dir_fd)
    try:
        yield descriptor
    finally:
        os.close(descriptor)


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
