"""Whatever step fails, the user is told why. The `builder` fixture then checks that nothing is left behind."""

import os
import re
from pathlib import Path

import pytest
from rig import (
    ALL_PARTITIONS,
    BUILD_DATA,
    BUILD_DEPLOYMENT,
    BUILD_IMAGE,
    VERSION,
    configure,
    device,
    file,
    mounted,
    mounts_under,
    raw,
    script,
    stub,
    tool,
)
from standin.console import ORG
from standin.messages import Answer, redirect
from standin.services import DOWNLOAD

FULL_IMAGE = f"{BUILD_IMAGE} {ALL_PARTITIONS}"
IMAGE_AND_DATA = f"{BUILD_IMAGE} --rootfs-size 16 --data-config data.yaml"
REFUSE = "echo refused >&2; exit 3"
NO_SPACE = r"No space left on device \(os error 28\)"
IN_THE_IMAGE = "path '{}' is already in the image, and may not be replaced or changed"


def refused(program):
    return f"command exit status not success for {program}: exit status: 3\nstdout: \nstderr: refused\n"


def files(config, *entries):
    return lambda user: configure(user, config, raw(96 if config == "image" else 8), files=entries)


def failing(program, arguments="*"):
    return lambda user: stub(user, program, f'case "$*" in {arguments}) {REFUSE};; esac')


def pki_script(body):
    return lambda user: script(user.toolchains / "current/pki/deployment_pki.sh", f'cp keys/* "$2"; {body}')


def console_error(path):
    return lambda user: user.services.script(Answer(500, b"down"), path=path)


def as_it_is(_):
    pass


FAILURES = {
    "full partition": (
        FULL_IMAGE,
        files("image", file("large", "/etc/large")),
        f"Failed to copy file 'large' configured in image.yaml: {NO_SPACE}",
    ),
    "script with an execute bit": (
        FULL_IMAGE,
        files("deployment", file("data.yaml", "/usr/bin/script", permissions=0o755)),
        "Failed to copy 'data.yaml' configured in deployment.yaml: error while parsing ELF file: file is not in ELF format",
    ),
    "path that leaves the image": (
        BUILD_IMAGE,
        files("image", file("data.yaml", "/boot/efi/../../sbin/x")),
        "Failed to copy file 'data.yaml' configured in image.yaml: path '.*' must not contain '..'",
    ),
    "PKI script in an image": (FULL_IMAGE, pki_script(REFUSE), "error encountered while generating certificates"),
    "no public key": (BUILD_DEPLOYMENT, pki_script('echo >"$2/kalvo_public_key.pem"'), "ASN.1 error: PEM error.*"),
    "mkfs": (
        FULL_IMAGE,
        failing("mkfs.ext4", "*deployfs*"),
        f"Failed to get disk: error executing partition command: {refused('mkfs.ext4')}",
    ),
    "no partition device": (
        BUILD_IMAGE,
        lambda user: stub(user, "parted", 'case "$*" in *mkpart*) exit 0;; esac'),
        "Failed to get disk: device not found for the partition",
    ),
    "last mount": (FULL_IMAGE, failing("mount", "*/var"), f"error executing mount command: {refused('mount')}"),
    "only mount": (
        BUILD_DEPLOYMENT,
        failing("mount"),
        f"Failed to mount partition to '.*': error executing mount command: {refused('mount')}",
    ),
    "attaching": (BUILD_DATA, failing("qemu-nbd"), refused("qemu-nbd")),
    "console, with four partitions mounted": (
        FULL_IMAGE,
        console_error("/deployment"),
        "remote error: HTTP 500 Internal Server Error: down",
    ),
    "version name": (BUILD_IMAGE + "_", as_it_is, "version contains invalid characters"),
    "two partitions without a size": (
        f"{BUILD_IMAGE} --data-config data.yaml",
        as_it_is,
        "Failed to get disk: multiple partitions do not define size",
    ),
    "root without a size": (
        f"{BUILD_IMAGE} -d deployment.yaml --deployfs-size 8",
        as_it_is,
        "Failed to get disk: a partition with a None size is not last in the list",
    ),
    "what the file system made, by a deployment": (
        FULL_IMAGE,
        files("deployment", file("data.yaml", "/usr/lost+found")),
        "Failed to copy 'data.yaml' configured in deployment.yaml: "
        + IN_THE_IMAGE.format(re.escape("/usr/lost+found")),
    ),
    "the same, spelt otherwise, by a data disk": (
        IMAGE_AND_DATA,
        lambda user: configure(user, "data", dirs=[{"path": "./var//lost+found/"}]),
        IN_THE_IMAGE.format(re.escape("./var//lost+found/")),
    ),
    "missing download": (
        BUILD_DATA,
        files("data", file(f"https://{DOWNLOAD}/x", "/var/x", template=True)),
        f"Failed to copy .*: Failed to download file from URL: https://{DOWNLOAD}/x",
    ),
    "download with a password": (
        BUILD_DATA,
        files("data", file(f"https://ci:p^w@hunter2@{DOWNLOAD}/x", "/var/x")),
        "Failed to copy .*: " + re.escape(f"Failed to download file from URL: https://ci:***@{DOWNLOAD}/x"),
    ),
    "download from an untrusted site with a password": (
        BUILD_DATA,
        lambda user: (
            files("data", file(f"https://ci:hunter2@{DOWNLOAD}/x", "/var/x"))(user),
            user.environment.update(SSL_CERT_FILE="/etc/ssl/certs/ca-certificates.crt"),
        ),
        "Failed to copy .*: " + re.escape(f"error sending request for url (https://ci:***@{DOWNLOAD}/x)"),
    ),
    "file URL": (BUILD_DATA, files("data", file("file:///etc/passwd", "/var/x")), "Failed to copy .*: builder error.*"),
    "download moved to plain http": (
        BUILD_DATA,
        lambda user: (
            files("data", file(f"https://{DOWNLOAD}/download/x", "/var/x"))(user),
            user.services.script(redirect(f"http://{DOWNLOAD}/download/x"), path="/x"),
            user.services.downloads.update(x=b"chosen by anyone on the way"),
            user.environment.update(HTTP_PROXY=user.services.proxy),
        ),
        "Failed to copy .*: " + re.escape(f"error following redirect for url (https://{DOWNLOAD}/download/x)"),
    ),
}

REFUSALS = {
    "no image": (f"image version create --org {ORG} -c image.yaml -n 1", "No image specified."),
    "no server": (f"server deployment create --version {VERSION} -c deployment.yaml", "No server specified."),
    "no variables": (f"{BUILD_DATA} --vars missing", "Failed to open file 'missing': No such file.*"),
    "bad variables": (f"{BUILD_DATA} --vars tmp", "Failed to parse JSON from file 'tmp': .*"),
    "variables in a list": (f"{BUILD_DATA} --vars list", "Unable to parse variables JSON file 'list': Creating a .*"),
    "no configuration": (BUILD_DATA + "x", "Failed to open config file 'data.yamlx': No such file.*"),
    "bad image configuration": (
        BUILD_IMAGE.replace("image.yaml", "list"),
        "Failed to parse YAML config file 'list': .*",
    ),
    "bad deployment configuration": (
        BUILD_DEPLOYMENT.replace("deployment.yaml", "list"),
        "Failed to parse YAML from 'list': .*",
    ),
    "no disk": (BUILD_DEPLOYMENT, "Failed to get disk: No disk configuration found"),
    "disk too large": (BUILD_DATA, f"a size of {2**44} MiB is too large"),
    "partition too large": (
        f"{BUILD_IMAGE} --rootfs-size {2**44}",
        f"Failed to get disk: a size of {2**44} MiB is too large",
    ),
}


@pytest.mark.parametrize("line, spoil, message", FAILURES.values(), ids=FAILURES)
def test_a_failed_step(builder, line, spoil, message):
    for config in "image", "deployment", "data":
        files(config)(builder)
    tool("truncate", "--size", "20M", builder.home / "large")
    spoil(builder)
    result = builder.run(line)
    assert result.returncode == 1
    assert re.fullmatch(f"([0-9a-f]{{24}}\n)?ERROR mirkelvm - {message}\n", result.stdout)  # and no warning


# Only URL sources can be plain URLs, the ones that the plain proxy variables serve.
@pytest.mark.parametrize("name", ["HTTP_PROXY", "http_proxy"])
def test_the_password_of_a_plain_proxy_stays_out_of_messages(builder, name):
    configure(builder, "data", raw(8), files=[file(f"http://{DOWNLOAD}/x", "/var/x")])
    result = builder.failed(f"-v {BUILD_DATA}", **{name: "http://u:hunt#er2@127.0.0.1:1"})
    output = result.stdout + result.stderr
    assert "hunt" not in output and "'http://u:***@127.0.0.1:1'" in output


def test_refusals_come_before_any_disk_is_made(builder):
    configure(builder, "image", raw(96))
    configure(builder, "deployment")
    configure(builder, "data", raw(2**44))
    (builder.home / "list").write_text("[]")
    for name, (line, message) in REFUSALS.items():
        assert re.fullmatch(message, builder.error(line)), name
        assert not (builder.home / "disk.raw").exists(), name


OUTSIDE = "path '{}' is outside {}, the only directory on this disk"
COPYING = "Failed to copy 'data.yaml' configured in {}.yaml: "

# Each stage writes only beneath its own directory, alone or in an image: what an image's lists were made of is all
# that its root partition holds.
SCOPES = {
    "lone deployment": (BUILD_DEPLOYMENT, "deployment", {"files": [file("data.yaml", "/usr2")]}, "/usr2", "/usr"),
    "lone data disk": (BUILD_DATA, "data", {"dirs": [{"path": "/var/a"}, {"path": "etc"}]}, "etc", "/var"),
    "deployment of an image": (
        FULL_IMAGE,
        "deployment",
        {"files": [file("data.yaml", "/sbin/init")]},
        "/sbin/init",
        "/usr",
    ),
    "data of an image": (IMAGE_AND_DATA, "data", {"files": [file("data.yaml", "/etc/new")]}, "/etc/new", "/var"),
    "the same, spelt otherwise": (
        IMAGE_AND_DATA,
        "data",
        {"files": [file("data.yaml", "./sbin//init")]},
        "./sbin//init",
        "/var",
    ),
    "a directory of an image's data": (FULL_IMAGE, "data", {"dirs": [{"path": "etc/"}]}, "etc/", "/var"),
}


@pytest.mark.parametrize("line, config, entries, path, scope", SCOPES.values(), ids=SCOPES)
def test_a_stage_refuses_what_lies_outside_it_before_anything_is_made(builder, line, config, entries, path, scope):
    configure(builder, "image", raw(96))
    for stage in "deployment", "data":
        configure(builder, stage, raw(8), **(entries if stage == config else {}))
    copying = COPYING.format(config) if "files" in entries else ""
    assert builder.error(line) == copying + OUTSIDE.format(path, scope)
    assert not (builder.home / "disk.raw").exists() and not (builder.home / "pki-arguments").exists()
    assert builder.services.requests == []


@pytest.mark.parametrize("line, config", [(BUILD_IMAGE, "image"), (BUILD_DATA, "data")])
def test_a_disk_of_other_sectors_is_left_untouched(builder, loop_device, line, config):
    disk = loop_device(64, sector_size=4096)
    configure(builder, config, device(disk))
    message = f"device {disk} has logical sectors of 4096 bytes, and only 512-byte sectors are supported"
    assert re.fullmatch(f"(Failed to get disk: )?{message}", builder.error(line))
    assert Path(disk).read_bytes() == bytes(64 << 20)


# A large file is written past the page cache, so its copy learns of the fault; small ones only the flush does.
@pytest.mark.parametrize(
    "count, size, message",
    [
        (1, 16 << 20, "Failed to copy 'random/*' configured in deployment.yaml: Input/output error"),
        (16, 1 << 20, "unable to write partition deployfs to its disk"),
    ],
)
def test_an_image_file_that_cannot_grow_is_no_success(builder, services, capsys, count, size, message):
    # The kernel tells of the writes that the full disk loses on its console, which is in this suite's log.
    with capsys.disabled():
        print(
            "\nThe kernel's lines that may follow, such as 'EXT4-fs (nbd0): failed to convert unwritten extents to"
            " written extents -- potential data loss!', come from the test of an image file that cannot grow, which"
            " fills it on purpose."
        )
    (builder.home / "random").mkdir()
    for number in range(count):
        (builder.home / f"random/{number}").write_bytes(os.urandom(size))
    with mounted("-t", "tmpfs", "-o", "size=12M", "tmpfs") as small:
        configure(builder, "deployment", raw(32, small / "disk.raw"), files=[file("random/*", "/usr")])
        assert message in builder.error(BUILD_DEPLOYMENT)
    assert services.requests == []


def test_a_failed_unmount_spares_the_file_system_but_not_the_keys(builder, services, loop_device):
    configure(builder, "deployment", device(loop_device(8)))
    failing("umount")(builder)
    result = builder.run(BUILD_DEPLOYMENT)

    [point] = map(Path, mounts_under(builder.temporary))
    try:
        assert result.stdout.endswith(f"ERROR mirkelvm - {refused('umount')}\n") and services.requests == []
        assert "WARN mirkelvm::partition - partition dropped without unmounting first: " in result.stdout
        assert (point / "etc/kalvo.key").exists()
        assert os.listdir(point.parent) == ["usr"] and point.parent.stat().st_mode & 0o777 == 0o700
    finally:
        tool("umount", point)
        os.rmdir(point)
        os.rmdir(point.parent)
