"""`toolchain install`, from sound and from hostile archives."""

import io
import os
import tarfile

import pytest
from standin.messages import Answer, redirect
from standin.services import DOWNLOAD

INSTALL = "toolchain install"
ARCHIVE_URL = f"https://{DOWNLOAD}/download/toolchain-2-x86_64.tar.gz"


def entry(name, content=b"", **fields):
    info = tarfile.TarInfo(name)
    info.size = len(content)
    for field, value in fields.items():
        setattr(info, field, value)
    return info, content


def symlink(name, target):
    return entry(name, type=tarfile.SYMTYPE, linkname=str(target))


def hard_link(name, target):
    return entry(name, type=tarfile.LNKTYPE, linkname=str(target))


def archive(*entries):
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w:gz") as tar:
        for info, content in entries:
            tar.addfile(info, io.BytesIO(content))
    return packed.getvalue()


@pytest.fixture
def installed(user, services):
    """A user who has version 1, while version 2 is out."""
    services.publish_toolchain("1", archive(entry("1-x86_64/bin/init", b"one")))
    user.output(INSTALL)
    services.publish_toolchain("2", archive(entry("2-x86_64/bin/init", b"two")))
    return user


def active_init(user):
    return (user.toolchains / "current/bin/init").read_bytes()


def test_install(stranger, services):
    services.publish_toolchain(
        "1.2",
        archive(
            entry("./1.2-x86_64/bin", type=tarfile.DIRTYPE, mode=0o1550),
            entry("./1.2-x86_64/bin/init", b"init", mode=0o4755, uid=7, mtime=1234567),
            symlink("./1.2-x86_64/bin/é", "init"),
            hard_link("./1.2-x86_64/same", "./1.2-x86_64/bin/init"),
        ),
    )
    for _ in "first", "again":
        assert stranger.output(INSTALL) == ""
    current = stranger.toolchains / "current"
    assert sorted(os.listdir(stranger.toolchains)) == ["1.2-x86_64", "current"]
    assert os.readlink(current) == "1.2-x86_64"
    init = (current / "bin/init").stat()
    assert (init.st_mode & 0o7777, init.st_uid, init.st_mtime, init.st_nlink) == (0o755, os.getuid(), 1234567, 2)
    assert (current / "bin").stat().st_mode & 0o7777 == 0o550
    assert (current / "bin/é").read_bytes() == b"init"


def test_a_dangling_link_is_replaced_but_a_directory_is_not(installed, services):
    (installed.toolchains / "1-x86_64").rename(installed.home / "gone")
    installed.output(INSTALL)
    assert active_init(installed) == b"two"
    assert not any("Authorization" in request.headers for request in services.requests)

    (installed.toolchains / "current").unlink()
    (installed.toolchains / "current").mkdir()
    assert installed.error(INSTALL) == "Unable to remove the existing current symlink: Is a directory (os error 21)."


@pytest.mark.parametrize(
    "path, answer, message",
    [
        (".txt", Answer(503), "Unable to determine the latest version: HTTP status server error (503 Service"),
        (".txt", Answer(body=b" \n"), "Unable to determine the latest version: "),
        (".txt", Answer(body=b"../2"), "Unable to determine the latest version: "),
        (".txt", Answer(body=b"2\n3"), "Unable to determine the latest version: "),
        (".txt", redirect(f"http://{DOWNLOAD}/download/latest.txt"), "error following redirect"),
        (".gz", redirect(ARCHIVE_URL.replace("https", "http")), "error following redirect"),
        (".gz", Answer(404), f"Unable to download the toolchain ({ARCHIVE_URL}): HTTP status client error (404"),
        (".gz", Answer(body=b"x", cut_off=True), "Error encountered while downloading file: "),
        (".gz", Answer(body=b"no archive"), "failed to read the archive"),
        (".gz", Answer(body=archive(entry("2-x86_64/big", os.urandom(200000)))[:150000]), "failed to"),
        (".gz", Answer(body=archive(entry("3-x86_64/x"), symlink("current", "3-x86_64"))), "The toolchain archive"),
        (".gz", Answer(body=archive(symlink("2-x86_64", "/etc"))), "The toolchain archive does not contain"),
    ],
)
def test_a_failed_install_keeps_the_active_toolchain(installed, services, path, answer, message):
    services.script(answer, path=path)
    assert installed.error(INSTALL, HTTP_PROXY=services.proxy).startswith(message)
    assert active_init(installed) == b"one"


@pytest.mark.parametrize(
    "attack",
    [
        lambda outside: [entry("2-x86_64/../../../outside/file", b"changed")],
        lambda outside: [entry(f"{outside}/file", b"changed")],
        lambda outside: [symlink("2-x86_64/link", outside), entry("2-x86_64/link/new", b"changed")],
        lambda outside: [symlink("2-x86_64/link", outside / "file"), entry("2-x86_64/link", b"changed")],
        lambda outside: [symlink("2-x86_64/link", outside), entry("2-x86_64/link", type=tarfile.DIRTYPE, mode=0o777)],
        lambda outside: [hard_link("2-x86_64/link", outside / "file")],
        lambda outside: [symlink("2-x86_64/link", outside), hard_link("2-x86_64/hard", "2-x86_64/link/file")],
    ],
)
def test_no_entry_reaches_outside(user, services, attack):
    outside = user.home / "outside"
    outside.mkdir(0o700)
    (outside / "file").write_text("untouched")
    services.publish_toolchain("2", archive(entry("2-x86_64/bin/init"), *attack(outside)))
    assert user.run(INSTALL).returncode in (0, 1)
    assert services.requests[-1].path.endswith(".tar.gz")
    assert os.listdir(outside) == ["file"] and outside.stat().st_mode & 0o777 == 0o700
    assert (outside / "file").read_text() == "untouched" and (outside / "file").stat().st_nlink == 1


def test_an_unusable_home(stranger, services):
    services.publish_toolchain("1", b"")
    assert stranger.error(INSTALL, HOME=None) == "HOME variable not found: environment variable not found."
    (stranger.home / ".mirkel").touch()
    assert stranger.error(INSTALL) == "HOME/.mirkel is not a directory."
