"""The whole point: a kernel that enforces appraisal agrees with what the console was told."""

import mmap
import shutil

import pytest
from standin.demo import boot, build_image, measurements

PROGRAMS = ["/sbin/auditctl", "/sbin/auditd", "/sbin/trovand", "/usr/bin/uname"]


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    return build_image(tmp_path_factory.mktemp("boot"), in_guest=True)


def test_the_kernel_measures_what_was_uploaded(built):
    image, approved = built
    report = boot(image)
    assert "cannot" not in report
    for program in PROGRAMS:
        assert f"init: ran {program}: status 0\n" in report
    assert {"boot_aggregate", "/sbin/init", "/etc/motd", "/usr/etc/kalvo.key"} <= approved.keys()
    assert measurements(report) == approved


def test_the_kernel_refuses_a_program_changed_after_the_build(built, tmp_path):
    # The kernel's built-in policy appraises the files that root owns. This one is a copy of BusyBox.
    image = tmp_path / "changed.raw"
    shutil.copy(built[0], image)
    with image.open("r+b") as file, mmap.mmap(file.fileno(), 0) as disk:
        disk[disk.find(b"BusyBox v")] = ord("b")

    report = boot(image)
    assert "init: cannot run /usr/bin/uname: Permission denied\n" in report
    assert "init: ran /sbin/auditd: status 0\n" in report
