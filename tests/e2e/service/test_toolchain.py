"""`toolchain install`, from sound and from hostile archives."""

import gzip
import io
import os
import signal
import subprocess
import tarfile
import time
from pathlib import Path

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


def tar(*entries):
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w") as archive:
        for info, content in entries:
            archive.addfile(info, io.BytesIO(content))
    return packed.getvalue()


def archive(*entries):
    return gzip.compress(tar(*entries))


def flipped(data, index):
    """`data` with the lowest bit of one byte changed."""
    return data[:index] + bytes([data[index] ^ 1]) + data[index + 1 :]


def stored(version):
    """Not compressed, so that a changed byte of content is a changed byte of the file and nothing else."""
    return gzip.compress(tar(entry(f"{version}-x86_64/bin/init", b"two" * 1000)), compresslevel=0)


STORED = stored("2")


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
    packed = tar(
        entry("./1.2-x86_64/bin", type=tarfile.DIRTYPE, mode=0o1550),
        entry("./1.2-x86_64/bin/init", b"init", mode=0o4755, uid=7, mtime=1234567),
        symlink("./1.2-x86_64/bin/é", "init"),
        symlink("./1.2-x86_64/lib/init", "./../bin/init"),
        hard_link("./1.2-x86_64/same", "./1.2-x86_64/bin/init"),
    )
    # In two members, as concatenated files are.
    services.publish_toolchain("1.2", gzip.compress(packed[:700]) + gzip.compress(packed[700:]))
    for _ in "first", "again":
        assert stranger.output(INSTALL) == ""
    current = stranger.toolchains / "current"
    assert sorted(os.listdir(stranger.toolchains)) == ["1.2-x86_64", "current"]
    assert os.readlink(current) == "1.2-x86_64"
    init = (current / "bin/init").stat()
    assert (init.st_mode & 0o7777, init.st_uid, init.st_mtime, init.st_nlink) == (0o755, os.getuid(), 1234567, 2)
    assert (current / "bin").stat().st_mode & 0o7777 == 0o550
    assert (current / "bin/é").read_bytes() == (current / "lib/init").read_bytes() == b"init"


def snapshot(top):
    """Every entry below `top`, with its mode, its links and its content or target."""
    entries = {}
    for directory, names, files in os.walk(top):
        for name in names + files:
            path = Path(directory, name)
            status = path.lstat()
            content = os.readlink(path) if path.is_symlink() else path.read_bytes() if path.is_file() else None
            entries[str(path.relative_to(top))] = (status.st_mode, status.st_nlink, content)
    return entries


def test_a_reinstall_unpacks_over_the_toolchain(installed, services):
    former = installed.toolchains / "1-x86_64"
    outside = installed.home / "outside"
    outside.mkdir()
    (former / "bin/extra").write_bytes(b"left")
    (former / "bin/extra").chmod(0o751)
    (former / "bin/out").symlink_to(outside)
    (former / "mine/deep").mkdir(parents=True)
    (former / "mine/deep/file").write_bytes(b"mine")
    (former / "mine").chmod(0o705)
    (former / "lib").write_bytes(b"a file where the archive has a directory")
    before = snapshot(former)

    big = os.urandom(200000)
    sound = [
        entry("1-x86_64/bin", type=tarfile.DIRTYPE, mode=0o550),
        entry("1-x86_64/bin/init", big),
        entry("1-x86_64/lib/init", b"new"),
    ]
    # The last two fail only after the former files have been linked into the new tree, the last through one of them.
    leads_out = [symlink("1-x86_64/a/up", ".."), symlink("1-x86_64/a/out", "up/..")]
    through_a_kept_link = symlink("1-x86_64/x", "bin/out")
    failures = [
        (archive(*sound)[:150000], "failed to unpack `1-x86_64/bin/init`: failed to read the archive: unexpected end"),
        (flipped(stored("1"), 1000), "failed to read the archive: incorrect data check"),
        (archive(*sound, *leads_out), "failed to unpack `1-x86_64/a/out`: the link leads out of 1-x86_64"),
        (archive(*sound, through_a_kept_link), "failed to unpack `1-x86_64/x`: the link leads out of 1-x86_64"),
    ]
    for body, message in failures:
        services.publish_toolchain("1", body)
        assert installed.error(INSTALL).startswith(message)
        assert snapshot(former) == before

    services.publish_toolchain("1", archive(*sound))
    installed.output(INSTALL)
    after = snapshot(installed.toolchains / "current")
    kept = ["bin/extra", "bin/out", "mine", "mine/deep", "mine/deep/file"]
    assert [after[path] for path in kept] == [before[path] for path in kept]
    assert after["bin/init"][2] == big and after["lib/init"][2] == b"new"
    assert (after["bin"][0] & 0o7777, os.listdir(outside)) == (0o550, [])
    assert sorted(os.listdir(installed.toolchains)) == ["1-x86_64", "current"]


@pytest.mark.parametrize("padding", [1, 512, 70000])
def test_zero_bytes_after_the_last_member_are_padding(stranger, services, padding):
    services.publish_toolchain("2", STORED + bytes(padding))
    stranger.output(INSTALL)
    assert active_init(stranger) == b"two" * 1000


@pytest.mark.parametrize(
    "name, shown", [("2-x86_64/bin/init", ".*/bin/init"), ("elsewhere/zeros", ".*")], ids=["written", "passed over"]
)
def test_an_interrupt_ends_the_unpacking_of_an_entry(installed, services, name, shown):
    # 4 GiB of zeros in one entry, from members of 1 MiB, as concatenated files are. An entry outside the toolchain is
    # passed over inside libarchive, where only the gzip reader sees it go by.
    header = tarfile.TarInfo(name)
    header.size = 4 << 30
    mebibyte = gzip.compress(bytes(1 << 20))
    body = gzip.compress(header.tobuf()) + mebibyte * 4096 + gzip.compress(bytes(1024))
    services.publish_toolchain("2", body)
    process = installed.start(INSTALL)
    deadline = time.monotonic() + 60
    while not any(path.stat().st_size > 0 for path in installed.toolchains.glob(shown)):
        assert process.poll() is None and time.monotonic() < deadline, process.communicate()
        time.sleep(0.01)
    time.sleep(0.1)  # well into the entry

    process.send_signal(signal.SIGTERM)
    sent = time.monotonic()
    out, err = process.communicate(timeout=120)
    took = time.monotonic() - sent
    assert (process.returncode, out, err) == (
        -signal.SIGTERM,
        "ERROR mirkelvm - interrupted by SIGTERM\n",
        'Error: "interrupted by SIGTERM"\n',
    )
    assert took < 1, f"it took {took:.2f} s to stop"
    assert active_init(installed) == b"one"
    assert sorted(os.listdir(installed.toolchains)) == ["1-x86_64", "current", "toolchain-2-x86_64.tar.gz"]


@pytest.mark.parametrize("tar_format", ["gnu", "posix"])
def test_a_sparse_entry_keeps_its_size_data_and_holes(stranger, services, tmp_path, tar_format):
    made = tmp_path / "2-x86_64/bin"
    made.mkdir(parents=True)
    with open(made / "holes", "wb") as holes:
        holes.truncate(1 << 30)
    with open(made / "sparse", "wb") as sparse:
        sparse.seek(300 << 20)
        sparse.write(b"middle")
        sparse.truncate((1 << 30) + 1)
    packed = tmp_path / "toolchain.tar.gz"
    subprocess.run(["tar", "-S", f"--format={tar_format}", "-czf", packed, "-C", tmp_path, "2-x86_64"], check=True)
    services.publish_toolchain("2", packed.read_bytes())
    stranger.output(INSTALL)

    unpacked = stranger.toolchains / "current/bin"
    for name, size in ("holes", 1 << 30), ("sparse", (1 << 30) + 1):
        status = (unpacked / name).stat()
        assert (status.st_size, status.st_blocks * 512 < 1 << 20) == (size, True), name
    with open(unpacked / "sparse", "rb") as sparse:
        sparse.seek((300 << 20) - 2)
        assert sparse.read(10) == b"\0\0middle\0\0"


@pytest.mark.parametrize("version, requested", [("1.2 3?q=1#f\\x%41", "1.2%203%3Fq=1%23f%5Cx%2541"), ("..", "..")])
def test_the_version_stays_in_its_path_segment(stranger, services, version, requested):
    services.publish_toolchain(version, archive(entry(f"{version}-x86_64/bin/init", b"init")))
    stranger.output(INSTALL)
    assert services.requests[-1].path == f"/download/toolchain-{requested}-x86_64.tar.gz"
    assert sorted(os.listdir(stranger.toolchains)) == [f"{version}-x86_64", "current"]
    assert os.readlink(stranger.toolchains / "current") == f"{version}-x86_64"
    assert active_init(stranger) == b"init"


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
        (".gz", Answer(body=archive(symlink("2-x86_64", "/etc"))), "failed to unpack `2-x86_64`: Is a directory"),
        (".gz", Answer(body=flipped(STORED, 1000)), "failed to read the archive: incorrect data check"),
        (".gz", Answer(body=flipped(STORED, len(STORED) - 8)), "failed to read the archive: incorrect data check"),
        (".gz", Answer(body=flipped(STORED, len(STORED) - 1)), "failed to read the archive: incorrect length check"),
        (".gz", Answer(body=STORED[:-8]), "failed to read the archive: unexpected end of file"),
        (".gz", Answer(body=STORED[:-1]), "failed to read the archive: unexpected end of file"),
        (".gz", Answer(body=STORED + b"garbage"), "failed to read the archive: incorrect header check"),
        (".gz", Answer(body=STORED + bytes(40000) + b"x"), "failed to read the archive: a byte other than zero in the"),
        (".gz", Answer(body=STORED + b"\0" + STORED), "failed to read the archive: a byte other than zero in the"),
        (".gz", Answer(body=archive(symlink("2-x86_64/bin/x", "/bin/sh"))), "failed to unpack `2-x86_64/bin/x`: "),
        (".gz", Answer(body=archive(symlink("2-x86_64/x", "../1-x86_64"))), "failed to unpack `2-x86_64/x`: "),
        (".gz", Answer(body=archive(symlink("2-x86_64/a/b/c", "../../../x"))), "failed to unpack `2-x86_64/a/b/c`: "),
        (".gz", Answer(body=archive(hard_link("2-x86_64/x", "1-x86_64/bin/init"))), "failed to unpack `2-x86_64/x`: "),
        (".gz", Answer(body=archive(hard_link("2-x86_64/x", "/etc/passwd"))), "failed to unpack `2-x86_64/x`: "),
        # The same link, but one level up.
        (
            ".gz",
            Answer(body=archive(symlink("2-x86_64/a/b/link", "../../x"), hard_link("2-x86_64/up", "2-x86_64/a/b/link"))),
            "failed to unpack `2-x86_64/up`: ",
        ),
        # Each link stays inside on its own, but the one through the other does not.
        (
            ".gz",
            Answer(body=archive(symlink("2-x86_64/a/up", ".."), symlink("2-x86_64/a/out", "up/.."))),
            "failed to unpack `2-x86_64/a/out`: ",
        ),
    ],
)
def test_a_failed_install_keeps_the_active_toolchain(installed, services, path, answer, message):
    services.script(answer, path=path)
    assert installed.error(INSTALL, HTTP_PROXY=services.proxy).startswith(message)
    assert active_init(installed) == b"one"
    assert not [name for name in os.listdir(installed.toolchains) if name.startswith(".")]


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


# Renames a file back and forth in the directory that it is given, without end.
RENAMING = """
import os, sys
name = os.path.join(sys.argv[1], "renamed")
open(name, "w").close()
while True:
    os.rename(name, name + "~")
    os.rename(name + "~", name)
"""


def test_links_are_judged_while_the_host_renames_files(user, services, tmp_path):
    """Where a link climbs with "..", the kernel cannot tell whether it stayed inside while anything on the host is
    renamed or mounted, and says so: the program asks again, and never takes that answer for a link that leads
    nowhere."""
    climbs = [entry("2-x86_64/bin/init"), symlink("2-x86_64/a/up", ".."), symlink("2-x86_64/a/in", "up/bin")]
    renaming = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "/usr/bin/python3", "-c", RENAMING, tmp_path])
    try:
        for _ in range(20):
            services.publish_toolchain("2", archive(*climbs, symlink("2-x86_64/a/out", "up/..")))
            assert user.error(INSTALL) == "failed to unpack `2-x86_64/a/out`: the link leads out of 2-x86_64"
            services.publish_toolchain("2", archive(*climbs))
            user.output(INSTALL)
    finally:
        renaming.kill()
        renaming.wait()
