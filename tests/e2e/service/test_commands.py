"""What each service command sends and prints."""

import json

import pytest
from standin.console import ORG, oid
from standin.messages import envelope

OTHER = "f" * 24
ID_RULE = "-" * 24


def pretty(record):
    return json.dumps(record, indent=2, ensure_ascii=False) + "\n"


def compact(record):
    return json.dumps(record, separators=(",", ":"), ensure_ascii=False).encode()


def version_of(image):
    return {
        "_id": oid(OTHER),
        "image": oid(image),
        "version": "1.0",
        "ima_approval_list": {"hashes": {"/etc/é": "ab" * 32}},
        "kalvo_approval_list": {"vdso": {"vdso_type": "Bytes", "bytes": "AAEC"}, "hashes": {}},
    }


DEPLOYMENT = {"_id": oid(OTHER), "image_version": oid(OTHER), "ca_certificate": "MII=", "appraisers": ["IMA"]}


@pytest.fixture
def server(user):
    return user.create(f"server create --org {ORG} -n web")


def test_organizations(user, services):
    assert user.output("organization list") == (
        f"Organization ID          Organization Name\n{ID_RULE} -----------------\n{ORG} Acme\n"
    )
    assert user.output(f"organization show --id {ORG.upper()}") == pretty(services.console.organization)
    assert user.output(f"organization show --id {OTHER}") == "Organization not found.\n"
    assert "must be exactly 12 bytes" in user.error("organization show --id abc")


def test_images(user, services):
    created = user.output(f"image create --org {ORG} -n 'my image'")
    [(image, record)] = services.console.images.items()
    assert created == f"Image 'my image' created with ID {image}.\n"
    assert user.output(f"image list --org {ORG}") == (
        f"Organization ID          Image ID                 Image Name\n{ID_RULE} {ID_RULE} ----------\n"
        f"{ORG} {image} my image\n"
    )
    assert user.output(f"image show --org {OTHER} --id {image}") == pretty(record)
    assert user.output(f"image delete --id {image}") == "Image successfully deleted.\n"
    assert user.output(f"image delete --id {image}") == "Image not deleted.\n"
    assert user.output(f"image show --id {image}") == "Image not found.\n"


def test_image_versions(user, services):
    image = user.create(f"image create --org {ORG} -n web")
    (user.home / "v.json").write_text(pretty({"dropped": 1} | version_of(image)))
    printed = user.output(f"image version upload --org {ORG} --file v.json")
    assert services.requests[-1].body == compact(version_of(image))
    [(version, record)] = services.console.versions.items()
    assert printed == f"{version}\n"
    assert user.output(f"image version list --image {image}") == (
        f"Image ID                 Version ID               Version Name\n{ID_RULE} {ID_RULE} ------------\n"
        f"{image} {version} 1.0\n"
    )
    assert user.output(f"image version show --image {OTHER} --id {version}") == pretty(record)
    assert user.output(f"image version delete --id {version}") == "Image version deleted.\n"
    assert user.output(f"image version delete --id {version}") == "Image version not deleted. Is the ID correct?\n"
    assert user.output(f"image version show --id {version}") == "Image version not found.\n"


def test_servers(user, services):
    created = user.output(f"server create --org {ORG} --name web --hostname web.example --ipv4 10.0.0.1 --ipv6 0::01")
    [(server, record)] = services.console.servers.items()
    assert created == f"Server 'web' created with ID {server}.\n"
    assert list(record.values())[1:] == [oid(ORG), "web", "web.example", "10.0.0.1", "::1"]
    assert user.output(f"server list --org {ORG}") == (
        f"Organization ID          Server ID                Server Name\n{ID_RULE} {ID_RULE} -----------\n"
        f"{ORG} {server} web\n"
    )
    assert user.output(f"server show --id {server}") == pretty(record)
    assert user.output(f"server delete --id {server}") == "Server successfully deleted.\n"
    assert user.output(f"server delete --id {server}") == "Server not deleted.\n"
    assert user.output(f"server show --id {server}") == "Server not found.\n"


def test_alerts(user, server):
    alert = {"email": [{"address": "a@example.com"}, {"address": "jo@example.com", "name": "Jo"}]}
    assert user.output(f"server alert add --server {server} --email 'a@example.com,Jo <jo@example.com>'") == ""
    assert user.output(f"server alert add --server {server} --email b@example.com") == ""
    assert "b@example.com" in user.output(f"server alert delete --server {server} --index 01")
    assert user.output(f"server alert list --server {server}") == pretty([alert])
    assert user.error(f"server alert delete --server {server} --index 7") == "remote error: no such record"
    assert user.output(f"server alert clear --server {server}") == "Alerts cleared.\n"
    assert user.output(f"server alert list --server {server}") == "[]\n"


def test_deployments(user, services, server):
    (user.home / "d.json").write_text(pretty(DEPLOYMENT))
    *logs, deployment = user.output(f"-vv server deployment upload --org {ORG} --server {server} --file d.json").split()
    target = "mirkelvm::commands::server::deployment::upload"
    assert f"DEBUG {target} - uploading deployment {OTHER} to server {server}" in " ".join(logs)
    assert services.requests[-1].body == compact(DEPLOYMENT)
    assert user.output(f"server deployment list --server {server}") == (
        f"Server ID                Deployment ID           \n{ID_RULE} {ID_RULE}\n{server} {deployment}\n"
    )
    which = f"--server {server} --id {deployment}"
    assert user.output(f"server deployment show {which}") == pretty(DEPLOYMENT | {"_id": oid(deployment)})
    assert user.output(f"server deployment delete {which}") == "Server deployment deleted.\n"
    assert user.output(f"server deployment delete {which}") == "Server deployment not deleted. Is the ID correct?\n"
    assert user.output(f"server deployment show {which}") == "Server deployment not found.\n"


def test_rollback(user, services, server):
    assert user.error(f"server rollback --id {OTHER}") == "Server not found."
    assert user.error(f"server rollback --id {server}") == "Server does not have a deployment."

    (user.home / "d.json").write_text(pretty(DEPLOYMENT))
    first, last = (user.create(f"server deployment upload --org {ORG} --server {server} --file d.json") for _ in "12")
    services.script(envelope(False), path=last)
    assert user.error(f"server rollback --id {server}") == "Rollback failed for some reason."
    assert user.output(f"server rollback --id {server}") == ""
    assert list(services.console.deployments) == [first]


@pytest.mark.parametrize(
    "line, message",
    [
        ("server list", "No organization specified."),
        ("image create -n bad/name", "No organization specified."),
        (f"image create --org {ORG} --name=", "name is empty string"),
        (f"image show --org {ORG}", "No image specified."),
        ("image version list", "No image specified."),
        ("image version upload --file v.json", "No organization specified."),
        ("image version upload --file missing", "No such file or directory (os error 2)"),
        ("image version upload --file d.json", "missing field `image` at line 1 column 1"),
        ("server deployment upload --file binary", "stream did not contain valid UTF-8"),
        ("server deployment upload --file d.json", "No server specified."),
        (f"server deployment upload --server {OTHER} --file d.json", "No organization specified."),
        ("server alert add --email bad", "No server specified."),
        (f"server alert add --server {OTHER} --email a@example.com,", "email address is empty"),
    ],
)
def test_refusals_send_nothing(user, services, line, message):
    (user.home / "v.json").write_text(pretty(version_of(OTHER)))
    (user.home / "d.json").write_text(pretty(DEPLOYMENT))
    (user.home / "binary").write_bytes(b"\xff")
    assert user.error(line) == message
    assert services.requests == []


@pytest.mark.parametrize(
    "line, message",
    [
        ("organization show --id abc", "Not logged in"),
        ("server alert add --email bad", "Not logged in"),
        ("image version upload --file missing", "You must login before making this call."),
        ("server deployment upload --file missing", "You must login before making this call."),
    ],
)
def test_the_sign_in_is_checked_first(stranger, line, message):
    result = stranger.run(line)
    assert (result.returncode, result.stdout) == (1, f"ERROR mirkelvm - {message}\n")
    assert result.stderr == f'Error: "{message}"\n'
