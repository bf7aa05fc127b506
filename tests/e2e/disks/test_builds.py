"""What the three build commands make."""

import base64
import filecmp
import os
import re
import shutil
import tempfile
from pathlib import Path

import pytest
from rig import (
    ALL_PARTITIONS,
    BUILD_DATA,
    BUILD_DEPLOYMENT,
    BUILD_IMAGE,
    SERVER,
    VERSION,
    appraised_digests,
    attached,
    configure,
    device,
    file,
    listing,
    mounted,
    raw,
    script,
    sound_ext4,
    stub,
    tool,
)
from standin.kalvo import kalvo_digest
from standin.messages import Answer, redirect
from standin.services import CONSOLE, DOWNLOAD
from standin.terminal import Shell
from standin.user import ROOT, STANDIN, quoted

PROGRAM = Path("/usr/bin/true")


def partition_table(image):
    assert "No problems found" in tool("sgdisk", "--verify", image)
    return re.findall(r"^ +\d+ +(\d+) +(\d+) .* (\w{4})  (\w+)$", tool("sgdisk", "--print", image), re.MULTILINE)


def test_an_image_with_all_partitions(builder, services):
    services.downloads.update({"plain": b"downloaded", "template": b"{{ who }}\n"})
    (builder.home / "vars.json").write_text('{"who": "rendered"}')
    (builder.home / "empty").touch()
    configure(
        builder,
        "image",
        raw(1, "not-chosen.raw"),
        raw(96, "-odd:name.raw") | {"environments": ["prod"]},
        dirs=[{"path": "/opt", "uid": 5, "gid": 6, "permissions": 0o3750}, {"path": "/no", "environments": ["dev"]}],
        files=[
            file(PROGRAM, "/opt/tool", uid=7, gid=8, permissions=0o6555, capabilities=["cap_net_raw", "cap_bpf"]),
            file(PROGRAM, "/opt/data", permissions=0o644, environments=["prod"]),
            file(f"https://{DOWNLOAD}/download/plain", "/etc/plain"),
            file(f"https://{DOWNLOAD}/download/template", "/etc/rendered", template=True),
            file("empty", "/etc/resolv.conf"),
            file("empty", "/etc/never", environments=[]),
            file("vars.json", "/boot/efi/bzImage", permissions=0o755),
        ],
    )
    configure(
        builder,
        "deployment",
        files=[
            file(PROGRAM, "/usr/bin/tool", permissions=0o500),
            file(PROGRAM, "/usr/bin/gone", permissions=0o755),
            file("vars.json", "/usr//bin/gone", permissions=0o644),  # no longer a program
        ],
    )
    configure(builder, "data", files=[file("vars.json", "/var/not-elf", permissions=0o755)])
    output = builder.output(f"{BUILD_IMAGE} {ALL_PARTITIONS} --env other --env prod --vars vars.json")

    *downloads, version_request, deployment_request = services.requests
    assert not any("Authorization" in request.headers for request in downloads)
    version, deployment = version_request.json(), deployment_request.json()
    assert output.split() == [*services.console.versions, *services.console.deployments]
    assert deployment["image_version"] == version["_id"]

    image, toolchain = builder.home / "-odd:name.raw", builder.toolchains / "current/bin"
    assert partition_table(image) == [
        ("34", "102433", "EF00", "esp"),
        ("102434", "135201", "8300", "rootfs"),
        ("135202", "151585", "8300", "deployfs"),
        ("151586", "196573", "8300", "varfs"),
    ]
    with attached(image) as loop:
        tool("fsck.fat", "-n", f"{loop}p1")
        with mounted("-o", "ro", f"{loop}p1") as esp:
            assert filecmp.cmp(esp / "EFI/BOOT/BOOTX64.efi", toolchain / "kernel", shallow=False)

        with sound_ext4(f"{loop}p2", "rootfs") as root:
            assert listing(root) == {
                **dict.fromkeys(["boot", "boot/efi", "dev", "etc", "sbin", "usr", "var"], "0:0 755"),
                **dict.fromkeys(["proc", "sys"], "0:0 555"),
                **dict.fromkeys(["etc/plain", "etc/rendered", "etc/resolv.conf"], "0:0 400"),
                **dict.fromkeys(["sbin/auditctl", "sbin/auditd"], "1:1 500"),
                **{"sbin/init": "0:0 500", "sbin/trovand": "2:2 500"},
                **{"opt": "5:6 3750", "opt/tool": "7:8 6555", "opt/data": "0:0 644"},
            }
            assert (root / "etc/plain").read_text() + (root / "etc/rendered").read_text() == "downloadedrendered\n"
            assert sorted(tool("getcap", "-r", ".", cwd=root).splitlines()) == [
                "./opt/tool cap_net_raw,cap_bpf=ep",
                "./sbin/auditctl cap_audit_control=ep",
                "./sbin/auditd cap_chown,cap_sys_nice,cap_audit_control=ep",
            ]
            assert version["ima_approval_list"]["hashes"] == appraised_digests(root)
            programs = ["opt/tool", "sbin/auditctl", "sbin/auditd", "sbin/init", "sbin/trovand"]
            kalvo = version["kalvo_approval_list"]
            assert kalvo["hashes"] == {f"/{path}": kalvo_digest((root / path).read_bytes()) for path in programs}
            assert base64.b64decode(kalvo["vdso"]["bytes"]) == (toolchain / "vdso.so").read_bytes()

        with sound_ext4(f"{loop}p3", "deployfs") as usr:
            hashes = deployment["ima_data"]["approval_list"]["hashes"]
            assert hashes == appraised_digests(usr, "/usr") | {"boot_aggregate": "0" * 64}
            assert deployment["kalvo_data"]["approval_list"]["hashes"] == {
                "/usr/bin/tool": kalvo_digest(PROGRAM.read_bytes())
            }

        with sound_ext4(f"{loop}p4", "varfs") as var:
            assert os.listxattr(var / "not-elf") == []


@pytest.mark.parametrize(
    "options, daemons, resolver",
    [
        ("--audit none", [], "/var/resolv.conf"),
        ("--audit auditvel --static-resolv", ["audit-vel"], "/usr/etc/resolv.conf"),
    ],
)
def test_a_plain_image_on_a_device(builder, loop_device, options, daemons, resolver):
    disk = loop_device(64)
    configure(builder, "image", device(disk))
    builder.output(f"{BUILD_IMAGE} {options}")
    assert partition_table(disk)[1:] == [("102434", "131037", "8300", "rootfs")]
    with sound_ext4(f"{disk}p2", "rootfs") as root:
        assert sorted(os.listdir(root / "sbin")) == [*daemons, "init", "trovand"]
        assert os.readlink(root / "etc/resolv.conf") == resolver


DEPLOYMENT_TREE = {
    **{"bin": "0:0 755", "etc": "0:0 755", "etc/auditd": "1:1 500", "etc/trovand": "2:2 500"},
    **{f"etc/trovand/{name}": "2:2 400" for name in ("trovand.yaml", "trovan.pem", "trovan.rsa")},
}
TLS_SETTINGS = "tls:\n  key: /usr/etc/trovand/trovan.rsa\n  certificate: /usr/etc/trovand/trovan.pem\n"


def test_a_deployment_in_an_image_file(builder, services):
    configure(builder, "deployment", raw(8))
    # HOME and TMPDIR are relative, although the script runs elsewhere.
    builder.output(BUILD_DEPLOYMENT, HOME=".", TMPDIR="tmp", SUDO_UID=4321, SUDO_GID=4322)
    record, keys = services.requests[-1].json(), builder.toolchains / "current/pki/keys"

    arguments = (keys.parent / "pki-arguments").read_text()
    assert re.fullmatch(f"-o {builder.temporary}/[^/]+/pki -s {SERVER} -d {record['_id']['$oid']}\n", arguments)
    assert (record["image_version"]["$oid"], record["appraisers"]) == (VERSION, ["IMA", "Kalvo"])
    assert base64.b64decode(record["ca_certificate"]) == (keys / "ca.der").read_bytes()
    public_key = "".join((keys / "kalvo_public_key.pem").read_text().splitlines()[1:-1])
    assert record["kalvo_data"]["verification_key"]["public_key"] == public_key

    image = (builder.home / "disk.raw").stat()
    assert (image.st_size, image.st_mode & 0o7777, image.st_uid, image.st_gid) == (8 << 20, 0o600, 4321, 4322)
    with sound_ext4(builder.home / "disk.raw", "deployfs") as usr:
        assert listing(usr) == DEPLOYMENT_TREE | {"etc/kalvo.key": "0:0 400"}
        assert filecmp.cmp(usr / "etc/kalvo.key", keys / "kalvo_private_key_pkcs1.der", shallow=False)
        assert (usr / "etc/trovand/trovand.yaml").read_text() == (
            f"appraiser:\n  domain_name: appraiser.mirkel.example\n  port: 4752\n{TLS_SETTINGS}"
        )


def test_a_deployment_without_kalvo_on_a_device(builder, services, loop_device):
    disk = loop_device(8)
    configure(builder, "deployment", device(disk))
    logs = builder.output(
        f"-vv {BUILD_DEPLOYMENT} --no-kalvo --appraiser a.example --appraiser-port 1"
        f" --appraiser-ca {quoted(services.ca_file)}"
    )
    record = services.requests[-1].json()
    target = "mirkelvm::commands::server::deployment::create"
    assert f"\nDEBUG {target} - uploading deployment {record['_id']['$oid']} to server {SERVER}\n" in logs
    assert record["appraisers"] == ["IMA"] and "kalvo_data" not in record
    with sound_ext4(disk, "deployfs") as usr:
        assert listing(usr) == DEPLOYMENT_TREE | {"etc/trovand/ca.pem": "2:2 400"}
        assert (usr / "etc/trovand/trovand.yaml").read_text() == (
            f"appraiser:\n  domain_name: a.example\n  port: 1\n{TLS_SETTINGS}  trust_anchor: /usr/etc/trovand/ca.pem\n"
        )


@pytest.mark.parametrize("on_device", [False, True])
def test_a_data_disk(builder, loop_device, on_device):
    builder.credentials.unlink()
    disk = loop_device(8) if on_device else builder.home / "disk.raw"
    configure(builder, "data", device(disk) if on_device else raw(8), dirs=[{"path": "var/www", "uid": 33}])
    assert builder.output(BUILD_DATA, SUDO_UID=None) == (
        "WARN mirkelvm::commands::data_disk - Unable to lower privileges back to user: environment variable not found.\n"
    )
    if not on_device:  # then it belongs to the effective user
        assert (disk.stat().st_mode & 0o7777, disk.stat().st_uid) == (0o600, 0)
    with sound_ext4(disk, "varfs") as var:
        assert listing(var) == {
            "run": "0:0 777",
            "log": "0:0 755",
            "log/auditd": "1:9 750",
            "log/trovand": "2:9 750",
            "www": "33:0 755",
        }


def manual_recipe(after):
    """The lines of the manual's first example after the words `after`, as its reader types them: as root, without
    `sudo`, whose guest copy cannot always read its own settings."""
    text = (ROOT / "docs/manual.md").read_text().split(after, 1)[1]
    block = re.search(r"\n\n((?:    .*\n)+)", text)[1]
    return [line.strip().removeprefix("sudo ") for line in block.splitlines()]


# Debian 12's default umask, and Debian 13's, under which a new file is open to its group.
@pytest.mark.parametrize("umask", [0o022, 0o002])
def test_the_manuals_loop_device_leaves_an_image_file_that_only_its_user_can_read(builder, umask):
    builder.credentials.unlink()
    image = builder.home / "image.raw"
    image.write_bytes(b"left by an earlier try")
    image.chmod(0o644)
    recipe = "\n".join([f"umask {umask:03o}", *manual_recipe("**A loop device**")])
    loop = tool("sh", "-ec", recipe, cwd=builder.home).strip()
    try:
        configure(builder, "data", device(loop))
        builder.output(BUILD_DATA)
    finally:
        tool("losetup", "--detach", loop)
    assert (image.stat().st_mode & 0o7777, image.stat().st_size) == (0o600, 256 << 20)
    tool("e2fsck", "-fn", image)


def test_a_failed_download_leaves_the_target_as_it_was(builder, services):
    services.script(Answer(body=b"first"), Answer(body=b"second", cut_off=True))
    configure(builder, "data", raw(8), files=[file(f"https://{DOWNLOAD}/x", "/var/run/x")] * 2)
    assert "request or response body error" in builder.error(BUILD_DATA)
    with sound_ext4(builder.home / "disk.raw", "varfs") as var:
        assert os.listdir(var / "run") == ["x"] and (var / "run/x").read_text() == "first"


def test_a_url_source_gives_its_credentials_to_its_origin_only(builder, services):
    services.downloads["plain"] = b"downloaded"
    services.script(redirect("plain"), path="/moved")
    services.script(redirect(f"https://{CONSOLE}/elsewhere"), path="/away")
    services.script(Answer(body=b"elsewhere"), path="/elsewhere")
    site = f"https://ci:p^w@hunter2@{DOWNLOAD}/download"
    configure(builder, "data", raw(8), files=[file(f"{site}/moved", "/var/moved"), file(f"{site}/away", "/var/away")])
    output = builder.output(f"-vv {BUILD_DATA}")

    assert "hunter2" not in output and f'Url("https://ci:***@{DOWNLOAD}/download/moved")' in output
    basic = "Basic " + base64.b64encode(b"ci:p^w@hunter2").decode()
    assert [(request.host, request.path, request.headers["Authorization"]) for request in services.requests] == [
        (DOWNLOAD, "/download/moved", basic),
        (DOWNLOAD, "/download/plain", basic),
        (DOWNLOAD, "/download/away", basic),
        (CONSOLE, "/elsewhere", None),
    ]
    with sound_ext4(builder.home / "disk.raw", "varfs") as var:
        assert (var / "moved").read_text() + (var / "away").read_text() == "downloadedelsewhere"


def test_the_shell_is_root_during_a_build_only(builder, services):
    def effective_user():
        return re.search(r"Uid:\t0\t(\d+)", Path(f"/proc/{shell.child.pid}/status").read_text())[1]

    configure(builder, "deployment", raw(8))
    configure(builder, "data", raw(8), dirs=[{"path": "/var/log"}])
    stub(builder, "mkfs.ext4", 'id -u >>"$HOME/users"')
    builder.program = STANDIN
    with tempfile.TemporaryDirectory() as public:
        os.chmod(public, 0o755)
        with Shell(builder, SUDO_UID="1000", SSL_CERT_FILE=shutil.copy(services.ca_file, public)) as shell:
            for line, output in ("login", "Welcome"), (BUILD_DEPLOYMENT, "[0-9a-f]{24}"), (BUILD_DATA, "File exists"):
                assert re.search(output, shell.enter(line))
                assert effective_user() == "1000"
    assert (builder.home / "users").read_text() == "0\n0\n"


def test_no_other_user_can_enter_a_build_or_read_its_image(builder, services):
    """The image file is private before anything is written to it, and so is the tree while it is mounted."""
    image = builder.home / "disk.raw"
    image.write_text("old")
    image.chmod(0o644)
    configure(builder, "image", raw(96))
    configure(builder, "deployment")
    configure(builder, "data")
    stub(builder, "qemu-img", 'stat -c %a "$4" >"$HOME/mode"')
    # The key script runs while every partition is mounted. "nobody" tries to look into each, and into TMPDIR.
    look = 'setpriv --reuid=65534 --regid=65534 --clear-groups ls "$point" >/dev/null 2>&1 && echo "$point" in'
    # One a line, and as they are: findmnt escapes no blank in a list, nor, in a UTF-8 locale, a letter beyond ASCII.
    points = 'echo "$TMPDIR"; LC_ALL=C.UTF-8 findmnt --list --noheadings --output TARGET | grep "^$TMPDIR/"'
    script(
        builder.toolchains / "current/pki/deployment_pki.sh",
        f'cp keys/* "$2"\n{{ {points}; }} | while read -r point; do {look} || echo "$point" out; done >"$HOME/looks"',
    )
    with tempfile.TemporaryDirectory() as public, open(image, "rb") as opened_before:
        os.chmod(public, 0o755)
        builder.output(f"{BUILD_IMAGE} {ALL_PARTITIONS}", TMPDIR=public, SUDO_UID=4321)
        looks = (builder.home / "looks").read_text().splitlines()
        assert looks[0] == f"{public} in" and len(looks) == 5
        assert [look.rsplit(" ", 1)[1] for look in looks[1:]] == ["out"] * 4
        assert os.listdir(public) == []
        assert opened_before.read() == b"old"
    assert (builder.home / "mode").read_text() == "600\n"
    assert (image.stat().st_mode & 0o7777, image.stat().st_uid) == (0o600, 4321)
