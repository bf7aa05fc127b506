"""The device grant and the stored credentials."""

import json
import os
import subprocess

import pytest
from standin.authorization import USER, refusal
from standin.messages import Answer, json_answer, redirect
from standin.services import AUTH, CONSOLE
from standin.user import STANDIN, quoted

INSTRUCTIONS = f"Open this URL in your browser:\n\nhttps://{AUTH}/activate\nand enter the code: \n\nABCD-EFGH\n"


@pytest.fixture
def newcomer(stranger):
    """A user who has installed a toolchain, which made the program's directory, but has not signed in."""
    stranger.program = STANDIN
    stranger.credentials.parent.mkdir()
    return stranger


def test_the_first_login_is_stored_privately(newcomer, services):
    services.script(refusal("authorization_pending"), Answer(hang_up=True), refusal("slow_down"), path="/oauth/token")
    assert newcomer.output("--host elsewhere.example login") == INSTRUCTIONS

    assert [request.path for request in services.requests] == ["/oauth/device/code", *["/oauth/token"] * 4, "/userinfo"]
    scope, _, audience = services.requests[0].form()
    assert (scope, audience) == (("scope", "openid profile email console"), ("audience", f"https://{CONSOLE}/"))
    stored = {"user": USER, "access_token": services.authorization.token}
    assert newcomer.credentials.read_text() == json.dumps(stored, separators=(",", ":"), ensure_ascii=False)
    assert newcomer.credentials.stat().st_mode & 0o777 == 0o600
    assert "Acme" in newcomer.output("organization list")


def test_the_token_is_never_logged(newcomer, services):
    token = services.authorization.token
    logs = newcomer.output("-vvv login") + newcomer.output("-vvv organization list")
    assert "DEBUG mirkelvm::login - Saving the access token to disk\n" in logs
    for damaged in f'{{"access_token":"{token}', f'{{"user":"{token}"}}':
        newcomer.credentials.write_text(damaged)
        logs += newcomer.output("-vvv quit")
    assert logs.count("Error parsing credentials file: ") == 2 and token not in logs


@pytest.mark.parametrize(
    "path, answer, message",
    [
        ("/code", Answer(hang_up=True), "Request failed"),
        ("/code", redirect("/oauth/device/code", 307), "Other error: Server returned empty error response"),
        ("/code", Answer(500, b"oops"), "Failed to parse server response"),
        ("/code", Answer(), "Other error: Server returned empty response body"),
        (
            "/code",
            Answer(200, b"{}", {"Content-Type": "text/html"}),
            'Other error: Unexpected response Content-Type: "text/html", should be `application/json`',
        ),
        ("/token", refusal("access_denied"), "Server returned error response"),
        ("/token", json_answer({"access_token": "a\r\nX: y", "token_type": "Bearer"}), "failed to parse header value"),
        ("/userinfo", json_answer(USER | {"sub": "a.b"}), "error decoding response body"),
    ],
)
def test_a_failed_login_stores_nothing(newcomer, services, path, answer, message):
    services.script(answer, path=path)
    assert newcomer.error("login") == message
    assert not newcomer.credentials.exists()


def test_the_exchange_trusts_only_the_built_in_roots(stranger, services):
    assert stranger.error(f"--ca-certificate {quoted(services.ca_file)} login") == "Request failed"
    assert services.requests == []

    stranger.program = STANDIN
    stranger.credentials.parent.mkdir()
    assert stranger.error("login", SSL_CERT_FILE=None) == f"error sending request for url (https://{AUTH}/userinfo)"
    stranger.output(f"--ca-certificate {quoted(services.ca_file)} login", SSL_CERT_FILE=None)


def test_the_login_does_not_make_the_program_directory(newcomer, services):
    newcomer.credentials.parent.rmdir()
    assert newcomer.error("login") == "No such file or directory (os error 2)"
    assert services.requests[-1].path == "/userinfo" and not newcomer.credentials.parent.exists()


def test_a_failed_write_keeps_the_former_sign_in(user):
    # Files of 10 bytes at most, and a write past that fails rather than ending the program. A process of its own sets
    # that before it runs the program: a preexec_fn would run in a fork of this one, beside the stand-ins' threads.
    forbid_writing = (
        "import os, resource, signal, sys\n"
        "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
        "resource.setrlimit(resource.RLIMIT_FSIZE, (10, 10))\n"
        "os.execv(sys.argv[1], sys.argv[1:])\n"
    )
    former = user.credentials.read_text()
    command = ["/usr/bin/python3", "-c", forbid_writing, STANDIN, "login"]
    result = subprocess.run(command, env=user.environment, capture_output=True)
    assert result.returncode == 1 and b"File too large" in result.stdout
    assert user.credentials.read_text() == former
    assert os.listdir(user.credentials.parent) == ["credentials.json"]


@pytest.mark.parametrize(
    "content, log",
    [
        ("null", "INFO mirkelvm::login - Successfully loaded credentials"),
        ("{}", "ERROR mirkelvm::login - Error parsing credentials file: missing field `user` at line 1 column 1"),
        ('[["a","b","c"],"t"]', "invalid length 3, expected struct UserInfo with 4 elements"),
    ],
)
def test_unusable_credentials_leave_the_user_signed_out(user, content, log):
    user.credentials.write_text(content)
    first, second = user.failed("-v organization list").stdout.splitlines()
    assert log in first and second == "ERROR mirkelvm - Not logged in"
