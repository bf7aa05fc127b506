"""The whole point: a kernel that enforces appraisal agrees with what the console was told."""

import mmap
import re
import shutil

import pytest
from standin.demo import boot, build_image, kalvo_digests, measurements

PROGRAMS = ["/sbin/auditctl", "/sbin/auditd", "/sbin/trovand", "/usr/bin/uname"]


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    return build_image(tmp_path_factory.mktemp("boot"), in_guest=True)


def test_the_kernel_measures_what_was_uploaded(built):
    report = boot(built.image)
    assert "cannot" not in report
    for program in PROGRAMS:
        assert f"init: ran {program}: status 0\n" in report
    assert {"boot_aggregate", "/sbin/init", "/etc/motd", "/usr/etc/kalvo.key"} <= built.ima.keys()
    assert measurements(report) == built.ima


def test_the_executable_segments_on_the_disk_give_the_uploaded_kalvo_digests(built):
    assert kalvo_digests(built.image) == built.kalvo
    assert {"/sbin/init", *PROGRAMS} == built.kalvo.keys()
    assert len(set(built.kalvo.values())) == len(built.kalvo)  # each program has code of its own


def test_the_kernel_refuses_files_changed_after_the_build_whoever_owns_them(built, tmp_path):
    # Owned by user 1, by user 2, by root (a copy of BusyBox), and by user 2 again; the last two on the deployment
    # partition. In the order in which init opens them.
    changed = {
        b"This is the stand-in auditd.": "cannot run /sbin/auditd",
        b"This is the stand-in trovand.": "cannot run /sbin/trovand",
        b"BusyBox v": "cannot run /usr/bin/uname",
        b"appraiser:\n  domain_name:": "cannot read /usr/etc/trovand/trovand.yaml",
    }
    image = tmp_path / "changed.raw"
    shutil.copy(built.image, image)
    with image.open("r+b") as file, mmap.mmap(file.fileno(), 0) as disk:
        for text in changed:
            disk[disk.find(text)] ^= 0x20

    report = boot(image)
    assert re.findall(r"^init: (cannot .*): Permission denied$", report, re.M) == list(changed.values())
    assert "init: ran /sbin/auditctl: status 0\n" in report
