"""Trust, proxies, redirects, cookies, and answers that are no good."""

import base64
import hashlib
import json
import os
import shutil
import socket
import ssl
import subprocess
import textwrap

import pytest
from standin.console import ORG, oid
from standin.messages import Answer, envelope, json_answer, redirect
from standin.services import CONSOLE, DOWNLOAD, Services, hashed_name, openssl_verifies
from standin.user import AUTHORITY, ROOT, User, quoted

LIST = "organization list"
URL = f"https://{CONSOLE}/cli/org"
NO_ANSWER = "transport error: request failed: error sending request for url"
UNDECODABLE = "transport error: failed to deserialize response: error decoding response body"
NO_CLIENT = "Unable to create HTTP client: builder error"
NO_ROOT = "the roots hold no certificate"
UNDECODED = "the roots cannot be decoded"


@pytest.mark.parametrize(
    "answer, message",
    [
        (Answer(404), "remote error: HTTP 404 Not Found: "),
        (Answer(599, b'{"message":"\xff"}'), 'remote error: HTTP 599 <unknown status code>: {"message":"\ufffd"}'),
        (
            Answer(400, b"\xe9", {"Content-Type": "text/plain; charset=ISO-8859-1"}),
            "remote error: HTTP 400 Bad Request: é",
        ),
        (Answer(400, "é".encode("utf-16")), "remote error: HTTP 400 Bad Request: é"),
        (Answer(502, b"x", cut_off=True), "remote error: HTTP 502 Bad Gateway: unable to read response body"),
        (envelope([], success=False, message="no"), "remote error: no"),
        (envelope(), "remote error: response missing data field"),
        (Answer(body=b"<html>"), UNDECODABLE),
        (json_answer({"success": True, "message": None, "data": []}), UNDECODABLE),
        (envelope([{"name": "not a pair"}]), UNDECODABLE),
        (
            Answer(body=envelope([]).body, cut_off=True),
            f"transport error: failed to deserialize response: request or response body error for url ({URL})",
        ),
        (Answer(hang_up=True), f"{NO_ANSWER} ({URL})"),
        (redirect("file:///etc/passwd"), f"transport error: request failed: error following redirect for url ({URL})"),
    ],
)
def test_bad_answers(user, services, answer, message):
    services.script(answer)
    assert user.failed(LIST).stdout == f"ERROR mirkelvm - {message}\n"


def test_an_answer_read_into_memory_is_bounded(user, services, tmp_path):
    huge = tmp_path / "huge"
    huge.touch()
    os.truncate(huge, (256 << 20) + 1)
    services.script(Answer(body=huge, unframed=True))
    assert user.failed(f"-v {LIST}").stdout.endswith(
        f"INFO mirkelvm::http - request or response body error for url ({URL}): the body is longer than 256 MiB\n"
        f"ERROR mirkelvm - transport error: failed to deserialize response: request or response body error for url ({URL})\n"
    )


def test_envelope_forms(user, services):
    services.script(
        json_answer([True, "", []]), json_answer({"success": True, "message": "", "code": 7}), envelope(True)
    )
    assert len(user.output(LIST).splitlines()) == 2
    assert user.output(f"server alert clear --server {'0' * 24}") == "Alerts cleared.\n"
    assert user.error(f"server alert clear --server {'0' * 24}") == UNDECODABLE


def test_roots(user, services, tmp_path):
    hashed, other = tmp_path / "hashed", tmp_path / "other"
    hashed.mkdir()
    shutil.copy(services.ca_file, hashed)
    subprocess.run(["openssl", "rehash", hashed], check=True)
    subprocess.run([ROOT / "tests/standin/make-authority", other, CONSOLE], check=True)
    both = tmp_path / "both.pem"
    both.write_text((other / "ca.pem").read_text() + services.ca_file.read_text())
    after_nul = tmp_path / "after NUL.pem"  # read as OpenSSL reads it, where such a line ends the file
    after_nul.write_text("\0\n" + services.ca_file.read_text())

    assert user.error(LIST, SSL_CERT_FILE=None) == f"{NO_ANSWER} ({URL})"
    assert user.error(LIST, SSL_CERT_FILE=other / "ca.pem") == f"{NO_ANSWER} ({URL})"
    assert "(certificate /CN=Stand-in services)" in user.failed(f"-v {LIST}", SSL_CERT_FILE=other / "ca.pem").stdout
    assert user.error(LIST, SSL_CERT_FILE=after_nul) == f"{NO_ANSWER} ({URL})"
    assert user.error(f"--host wrong.example {LIST}").startswith(NO_ANSWER)
    assert services.requests == []
    user.output(LIST, SSL_CERT_FILE=None, SSL_CERT_DIR=hashed)
    user.output(f"--ca-certificate {quoted(both)} {LIST}", SSL_CERT_FILE=None)
    user.output(f"--ca-certificate {quoted(other / 'ca.pem')} {LIST}")


def encrypted(pem, pass_phrase):
    """A certificate's PEM block, encrypted the traditional way, as OpenSSL encrypts a key (`openssl x509` cannot): its
    DER in AES-128-CBC, under a key that EVP_BytesToKey makes of the pass phrase with MD5, the IV's first 8 bytes as
    salt and one round, which for 16 bytes is MD5(pass phrase + salt). The Base64 is cut into lines of 64, the longest
    that OpenSSL reads after a header."""
    iv = os.urandom(16)
    key = hashlib.md5(pass_phrase.encode() + iv[:8]).digest()
    encrypt = ["openssl", "enc", "-aes-128-cbc", "-K", key.hex(), "-iv", iv.hex()]
    der = ssl.PEM_cert_to_DER_cert(pem)
    body = base64.b64encode(subprocess.run(encrypt, input=der, check=True, capture_output=True).stdout).decode()
    lines = "\n".join(textwrap.wrap(body, 64))
    header = f"Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,{iv.hex().upper()}\n"
    return f"-----BEGIN CERTIFICATE-----\n{header}\n{lines}\n-----END CERTIFICATE-----\n"


# OpenSSL's PEM reader takes a line in pieces of up to 254 bytes: a BEGIN line that starts where a piece does counts.
CUT = 254


def block(name, der, header=""):
    """A PEM block of that name, whose Base64 holds `der`."""
    return f"-----BEGIN {name}-----\n{header}{base64.encodebytes(der).decode()}-----END {name}-----\n"


def openssl(*arguments, **options):
    return subprocess.run(["openssl", *arguments], check=True, capture_output=True, text=True, **options).stdout


def revocation_list(directory):
    """A sound PEM revocation list, of an authority of its own, which revokes nothing."""
    directory.mkdir()
    (directory / "index.txt").touch()
    (directory / "ca.cnf").write_text(
        "[ca]\ndefault_ca = revoker\n[revoker]\ndatabase = index.txt\ndefault_md = sha256\ndefault_crl_days = 30\n"
    )
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "ca.key"]
    openssl("req", "-x509", *key, "-subj", "/CN=Revoker", "-out", "ca.pem", cwd=directory)
    return openssl("ca", "-gencrl", "-config", "ca.cnf", "-keyfile", "ca.key", "-cert", "ca.pem", cwd=directory)


# An encrypted key that names a cipher which OpenSSL does not know.
UNKNOWN_CIPHER = "Proc-Type: 4,ENCRYPTED\nDEK-Info: NO-SUCH-CIPHER,00112233445566778899AABBCCDDEEFF\n\n"


def lay(path, kind, ca, other):
    """Makes one entry of a certificate directory, or the file of `SSL_CERT_FILE` or `--ca-certificate`, of a kind that
    CERTIFICATE_DIRECTORIES or CERTIFICATE_FILES names. `ca` is the PEM file of the stand-ins' authority, beside their
    key, and `other` that of another one."""
    pem, other_pem, key = ca.read_text(), other.read_text(), ca.with_name("server.key")
    damaged = pem.replace("\n", "\n!", 1)  # its Base64 cannot be decoded
    texts = {
        "ca": pem,
        "server": ca.with_name("server.pem").read_text(),
        "other": other_pem,
        "both": other_pem + pem,
        "wrapped": f"The stand-ins' authority:\n{pem}That was it.\n",
        "ca, then damaged": pem + damaged,
        "ca, then encrypted with a pass phrase": pem + encrypted(pem, "pass phrase"),
        f"ca, {CUT} bytes into a line": "x" * CUT + pem,
        f"ca, {CUT + 1} bytes into a line": "x" * (CUT + 1) + pem,
        "after NUL": f"\0 a line that begins with NUL\n{pem}",
        "other, NUL, ca": f"{other_pem}\0\n{pem}",
        "ca, then a damaged revocation list": pem + block("X509 CRL", b"not DER"),
        "ca, then a damaged key": pem + block("PRIVATE KEY", b"not DER"),
        "ca, then a traditional key of an unknown cipher": pem + block("EC PRIVATE KEY", b"not DER", UNKNOWN_CIPHER),
        "ca, then a PKCS#8 key of an unknown cipher": pem + block("ENCRYPTED PRIVATE KEY", b"not DER", UNKNOWN_CIPHER),
        "empty": "",
        "text": "no certificate\n",
        "damaged": damaged,
    }
    if kind in texts:
        path.write_text(texts[kind])
    elif kind == "trusted ca":
        path.write_text(openssl("x509", "-in", ca, "-trustout"))
    elif kind == "ca, then keys":  # plain, and encrypted with a pass phrase in both forms
        by_pass_phrase = ["-in", key, "-aes128", "-passout", "pass:pass phrase"]
        path.write_text(pem + key.read_text() + openssl("pkey", *by_pass_phrase) + openssl("ec", *by_pass_phrase))
    elif kind == "ca, then a revocation list":
        path.write_text(pem + revocation_list(path.with_name("revoker")))
    elif kind == "ca, then 300 MiB of text":  # more than the program holds of a document
        with path.open("w") as file:
            file.write(pem)
            line = "no certificate here\n" * 1024
            for _ in range((300 << 20) // len(line)):
                file.write(line)
    elif kind == "zeros":  # NUL at the start of each line, without end
        path.symlink_to("/dev/zero")
    elif kind == "link":
        path.symlink_to(ca)
    elif kind == "dangling link":  # as an expired authority that was deleted, but not rehashed
        path.symlink_to(path.with_name("deleted.pem"))
    elif kind == "directory":
        path.mkdir()
    elif kind == "unreadable":  # each read fails, for root too
        path.symlink_to("/proc/self/mem")
    else:
        assert kind == "DER", kind
        openssl("x509", "-in", ca, "-outform", "DER", "-out", path)


# For `SSL_CERT_DIR`, taken at home: its directories, the kind of each of their entries, and whether the program trusts
# them. "{ca}" stands for the hashed name of the stand-ins' authority, and "{server}" for that of their certificate. A
# directory's suffixes are walked up to the first that is missing. Before 3.0.22, OpenSSL ended the walk also at an
# entry that yields no certificate, and so refused the rows that are NEWLY_TRUSTED.
TRUSTED, REFUSED, NEWLY_TRUSTED = "trusted", "refused", "trusted since OpenSSL 3.0.22"
UNUSABLE = ["empty", "text", "damaged", "DER", "directory", "dangling link", "unreadable"]
CERTIFICATE_DIRECTORIES = {
    "at .0": ("a", {"a/{ca}.0": "ca"}, TRUSTED),
    "through a link": ("a", {"a/{ca}.0": "link"}, TRUSTED),
    "with text around it": ("a", {"a/{ca}.0": "wrapped"}, TRUSTED),
    "the server's own certificate, which did not sign itself": ("a", {"a/{server}.0": "server"}, TRUSTED),
    "after another authority in its file": ("a", {"a/{ca}.0": "both"}, TRUSTED),
    "before a damaged certificate in its file": ("a", {"a/{ca}.0": "ca, then damaged"}, TRUSTED),
    "before one encrypted with a pass phrase in its file":
        ("a", {"a/{ca}.0": "ca, then encrypted with a pass phrase"}, TRUSTED),
    f"{CUT} bytes into a line, where a piece of it starts":
        ("a", {"a/{ca}.0": f"ca, {CUT} bytes into a line"}, TRUSTED),
    f"{CUT + 1} bytes into a line": ("a", {"a/{ca}.0": f"ca, {CUT + 1} bytes into a line"}, REFUSED),
    "before 300 MiB of text in its file": ("a", {"a/{ca}.0": "ca, then 300 MiB of text"}, TRUSTED),
    "after a line that begins with NUL": ("a", {"a/{ca}.0": "after NUL"}, REFUSED),
    "in the next directory": ("::a:b", {"a/{ca}.0": "other", "b/{ca}.0": "ca"}, TRUSTED),
    "at .1, after another authority at .0": ("a", {"a/{ca}.0": "other", "a/{ca}.1": "ca"}, TRUSTED),
    "after a gap": ("a", {"a/{ca}.1": "ca"}, REFUSED),
    "after an empty .0 and a gap": ("a", {"a/{ca}.0": "empty", "a/{ca}.2": "ca"}, REFUSED),
    "under another name": ("a", {"a/ca.pem": "ca"}, REFUSED),
    "at .2, after an empty .0 and .1":
        ("a", {"a/{ca}.0": "empty", "a/{ca}.1": "empty", "a/{ca}.2": "ca"}, NEWLY_TRUSTED),
    "at .10, after .0 to .9 that read as endless NUL":
        ("a", {f"a/{{ca}}.{suffix}": "zeros" for suffix in range(10)} | {"a/{ca}.10": "ca"}, NEWLY_TRUSTED),
} | {f"at .1, after .0 of {kind}": ("a", {"a/{ca}.0": kind, "a/{ca}.1": "ca"}, NEWLY_TRUSTED) for kind in UNUSABLE}


def judge(user, services, roots, trusted, options=""):
    """Runs a command with the roots that the variables `roots` name, and the top-level `options`, and checks that the
    program trusts the stand-ins, or that it refuses their certificate before any request."""
    if trusted:
        user.output(f"{options} {LIST}", **roots)
    else:
        refusal = f"(certificate /CN=Stand-in services)\nERROR mirkelvm - {NO_ANSWER} ({URL})\n"
        assert user.failed(f"-v {options} {LIST}", **roots).stdout.endswith(refusal)
        assert services.requests == []


@pytest.mark.parametrize("directories, entries, verdict", CERTIFICATE_DIRECTORIES.values(), ids=CERTIFICATE_DIRECTORIES)
def test_a_certificate_directory_is_trusted_as_openssl_trusts_it(
    user, services, tmp_path, openssl_passes_over_what_yields_no_certificate, directories, entries, verdict
):
    subprocess.run([ROOT / "tests/standin/make-authority", tmp_path / "other", CONSOLE], check=True)
    hashed = {"ca": hashed_name(services.ca_file), "server": hashed_name(services.ca_file.with_name("server.pem"))}
    for name, kind in entries.items():
        path = user.home / name.format(**hashed)
        path.parent.mkdir(exist_ok=True)
        lay(path, kind, services.ca_file, tmp_path / "other/ca.pem")

    trusted = verdict != REFUSED
    judge(user, services, {"SSL_CERT_FILE": None, "SSL_CERT_DIR": directories}, trusted)
    # The machine's OpenSSL confirms every verdict that its own walk shares.
    if openssl_passes_over_what_yields_no_certificate or verdict != NEWLY_TRUSTED:
        assert openssl_verifies(AUTHORITY / "server.pem", user.home, directories=directories) == trusted


def stops(user, services, root, message, cause, **changes):
    """Checks that the program, given `root` as an extra root, stops before any request, with `message` and the logged
    `cause`, if any."""
    result = user.run(f"-v --ca-certificate {quoted(root)} {LIST}", **changes)
    assert result.returncode == 1 and result.stderr.startswith(message)
    assert result.stdout == (f"INFO mirkelvm::http - builder error: {cause}\n" if cause else "")
    assert services.requests == []


# For `SSL_CERT_FILE` and `--ca-certificate`: the kind of the file, and whether the program trusts it. A file is read
# as OpenSSL reads a bundle, and as curl's `--cacert` reads its file: whole, or not at all if one of its certificates,
# revocation lists or keys cannot be read. The program stops then if the file is that of `--ca-certificate`, and also
# if OpenSSL finds no certificate in it.
UNREADABLE, NO_CERTIFICATE = "refused: OpenSSL reads none of it", "refused: OpenSSL finds no certificate in it"
CERTIFICATE_FILES = {
    "with text around it": ("wrapped", TRUSTED),
    "as a trusted certificate": ("trusted ca", TRUSTED),
    "before keys, plain and encrypted with a pass phrase": ("ca, then keys", TRUSTED),
    "before a revocation list": ("ca, then a revocation list", TRUSTED),
    "before a damaged certificate": ("ca, then damaged", UNREADABLE),
    "before one encrypted with a pass phrase": ("ca, then encrypted with a pass phrase", UNREADABLE),
    "before a damaged revocation list": ("ca, then a damaged revocation list", UNREADABLE),
    "before a damaged key": ("ca, then a damaged key", UNREADABLE),
    "before a traditional key of an unknown cipher": ("ca, then a traditional key of an unknown cipher", UNREADABLE),
    "before a PKCS#8 key of an unknown cipher": ("ca, then a PKCS#8 key of an unknown cipher", UNREADABLE),
    f"{CUT} bytes into a line, where a piece of it starts": (f"ca, {CUT} bytes into a line", TRUSTED),
    f"{CUT + 1} bytes into a line": (f"ca, {CUT + 1} bytes into a line", NO_CERTIFICATE),
    "after a line that begins with NUL": ("after NUL", NO_CERTIFICATE),
    "after another authority and a line that begins with NUL": ("other, NUL, ca", REFUSED),
}


def openssl_loads(file):
    """Whether the machine's OpenSSL loads anything of the file, as `openssl verify -CAfile` and curl's `--cacert` load
    it."""
    verify = ["openssl", "verify", "-no-CAstore", "-no-CApath", "-CAfile", file, AUTHORITY / "server.pem"]
    return "Error loading file" not in subprocess.run(verify, capture_output=True, text=True).stderr


@pytest.mark.parametrize("kind, verdict", CERTIFICATE_FILES.values(), ids=CERTIFICATE_FILES)
@pytest.mark.parametrize("place", ["SSL_CERT_FILE", "--ca-certificate"])
def test_a_certificate_file_is_trusted_as_openssl_trusts_it(user, services, tmp_path, place, kind, verdict):
    subprocess.run([ROOT / "tests/standin/make-authority", tmp_path / "other", CONSOLE], check=True)
    roots = user.home / "roots.pem"
    lay(roots, kind, services.ca_file, tmp_path / "other/ca.pem")
    if place == "SSL_CERT_FILE":
        judge(user, services, {"SSL_CERT_FILE": roots}, verdict == TRUSTED)
    elif verdict in (UNREADABLE, NO_CERTIFICATE):
        cause = UNDECODED if verdict == UNREADABLE else NO_ROOT
        stops(user, services, roots, NO_CLIENT, cause, SSL_CERT_FILE=None)
    else:
        judge(user, services, {"SSL_CERT_FILE": None}, verdict == TRUSTED, f"--ca-certificate {quoted(roots)}")
    assert openssl_verifies(AUTHORITY / "server.pem", user.home, file=roots) == (verdict == TRUSTED)
    assert openssl_loads(roots) == (verdict in (TRUSTED, REFUSED))


PASS_PHRASES = {"an empty pass phrase": ("", TRUSTED), "another pass phrase": ("pass phrase", REFUSED)}


@pytest.mark.parametrize("pass_phrase, verdict", PASS_PHRASES.values(), ids=PASS_PHRASES)
@pytest.mark.parametrize("place", ["SSL_CERT_FILE", "SSL_CERT_DIR", "--ca-certificate"])
def test_an_encrypted_root_is_read_with_an_empty_pass_phrase_and_none_is_asked(
    user, services, place, pass_phrase, verdict
):
    """As OpenSSL's store reads its files, and at a terminal, where OpenSSL's default would ask for a pass phrase."""
    root = user.home / "roots" / f"{hashed_name(services.ca_file)}.0"
    root.parent.mkdir()
    root.write_text(encrypted(services.ca_file.read_text(), pass_phrase))

    at_a_terminal, trusted = user.at_a_terminal(), verdict == TRUSTED
    if place != "--ca-certificate":
        in_directory = {"SSL_CERT_FILE": None, "SSL_CERT_DIR": root.parent}
        judge(at_a_terminal, services, {"SSL_CERT_FILE": root} if place == "SSL_CERT_FILE" else in_directory, trusted)
    elif trusted:
        at_a_terminal.output(f"--ca-certificate {quoted(root)} {LIST}", SSL_CERT_FILE=None)
    else:  # as a damaged root is refused
        stops(at_a_terminal, services, root, NO_CLIENT, UNDECODED, SSL_CERT_FILE=None)
    # The machine's OpenSSL reads the roots of `--ca-certificate` as a file of them, as curl's `--cacert` does.
    by_openssl = {"directories": root.parent} if place == "SSL_CERT_DIR" else {"file": root}
    assert openssl_verifies(AUTHORITY / "server.pem", user.home, **by_openssl) == trusted


@pytest.mark.parametrize(
    "name, message, cause",
    [
        ("missing", "Unable to open root certificate file.: No such file", None),
        (".", "Unable to read root certificate file.: Is a directory", None),
        ("damaged.pem", NO_CLIENT, UNDECODED),
        ("empty.pem", NO_CLIENT, NO_ROOT),
        ("text.pem", NO_CLIENT, NO_ROOT),
        ("key.pem", NO_CLIENT, NO_ROOT),
        ("ca.der", NO_CLIENT, NO_ROOT),
    ],
)
def test_a_bad_extra_root_stops_the_program(user, services, name, message, cause):
    (user.home / "damaged.pem").write_text("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
    (user.home / "empty.pem").touch()
    (user.home / "text.pem").write_text(f"the authority is in {services.ca_file}\n")
    shutil.copy(AUTHORITY / "server.key", user.home / "key.pem")
    (user.home / "ca.der").write_bytes(ssl.PEM_cert_to_DER_cert(services.ca_file.read_text()))

    stops(user, services, name, message, cause)


def test_a_host_is_requested_and_shown_in_its_ascii_form(user, tmp_path):
    assert user.error(f"--host Ñ.mirkel.example {LIST}") == f"{NO_ANSWER} (https://xn--ida.mirkel.example/cli/org)"

    subprocess.run([ROOT / "tests/standin/make-authority", tmp_path / "idn", "xn--ida.mirkel.example"], check=True)
    with Services(tmp_path / "idn") as services:
        named = User(services, tmp_path / "named")
        named.store_sign_in()
        assert "Acme" in named.output(f"--host ñ.mirkel.example {LIST}")
        assert [request.host for request in services.requests] == ["xn--ida.mirkel.example"]


def test_proxy_variables(user, services):
    for name in "https_proxy", "ALL_PROXY", "all_proxy":
        user.output(LIST, HTTPS_PROXY=None, **{name: services.proxy})

    with socket.create_server(("127.0.0.1", 0)) as unused:
        dead_proxy = f"http://127.0.0.1:{unused.getsockname()[1]}"
    direct = f"--host localhost --port {services.port} {LIST}"
    assert user.error(direct, HTTPS_PROXY=dead_proxy) == f"{NO_ANSWER} (https://localhost:{services.port}/cli/org)"
    for name in "NO_PROXY", "no_proxy":
        user.output(direct, HTTPS_PROXY=dead_proxy, **{name: "example.org,localhost"})


# The plain proxy variables serve only plain URLs, which URL sources can have: see the disk tests.
@pytest.mark.parametrize("name", ["HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"])
def test_proxy_credentials_stay_out_of_messages(user, name):
    for line in ["-v toolchain install", f"-v {LIST}"]:
        result = user.failed(line, **{"HTTPS_PROXY": None, name: "http://u:hunt#er2@127.0.0.1:1"})
        output = result.stdout + result.stderr
        assert "hunt" not in output and "'http://u:***@127.0.0.1:1'" in output, line


@pytest.mark.parametrize("elsewhere", [f"https://{DOWNLOAD}/x", f"https://{CONSOLE}:8443/x"])
def test_the_token_does_not_follow_a_redirect_elsewhere(user, services, elsewhere):
    services.script(redirect("/moved"), redirect(elsewhere), envelope([]))
    user.output(LIST)
    assert ["Authorization" in request.headers for request in services.requests] == [True, True, False]


@pytest.mark.parametrize("line", [LIST, f"image create --org {ORG} -n web"])
def test_a_request_made_over_https_is_never_followed_to_plain_http(user, services, line):
    services.script(redirect(f"http://u:hunter2@{CONSOLE}/cli/elsewhere", 307))
    result = user.failed(f"-v {line}", HTTP_PROXY=services.proxy)
    [request] = services.requests
    url = f"https://{CONSOLE}{request.path}"
    assert result.stdout == (
        "INFO mirkelvm::login - Successfully loaded credentials\n"
        f"INFO mirkelvm::http - error following redirect for url ({url}): "
        f"the target http://u:***@{CONSOLE}/cli/elsewhere is not an https URL\n"
        f"ERROR mirkelvm - transport error: request failed: error following redirect for url ({url})\n"
    )
    assert request.scheme == "https" and "hunter2" not in result.stderr


def test_at_most_ten_redirects_are_followed(user, services):
    services.script(*[redirect("org")] * 10)
    user.output(LIST)
    services.script(*[redirect("org")] * 11)
    assert "error following redirect" in user.error(LIST)


def test_a_closed_pipe_is_quiet_but_a_full_disk_is_not(user):
    reader, writer = os.pipe()
    os.close(reader)
    with open(writer, "w") as closed, open("/dev/full", "w") as full:
        result = user.run(f"-vv {LIST}", stdout=closed)
        assert (result.returncode, result.stderr) == (0, "")
        result = user.run(LIST, stdout=full)
        assert result.returncode == 1 and "No space left on device" in result.stderr


@pytest.fixture
def deployed(user, services):
    """The identifiers of a server and its deployment."""
    server = user.create(f"server create --org {ORG} -n web")
    deployment = {"_id": oid(ORG), "image_version": oid(ORG), "ca_certificate": "", "appraisers": []}
    (user.home / "d.json").write_text(json.dumps(deployment))
    return server, user.create(f"server deployment upload --org {ORG} --server {server} --file d.json")


def test_a_cookie_goes_with_the_later_requests_of_the_process(user, services, deployed):
    server, _ = deployed
    answer = envelope(services.console.get_server(None, server))
    answer.headers["Set-Cookie"] = "sid=s1; Path=/; Secure; HttpOnly"
    services.script(answer, path=server)
    user.output(f"server rollback --id {server}")
    assert [(request.method, request.headers["Cookie"]) for request in services.requests[-2:]] == [
        ("GET", None),
        ("DELETE", "sid=s1"),
    ]


def test_a_change_is_sent_at_most_once(user, services, deployed):
    server, deployment = deployed
    services.script(Answer(hang_up=True), path=deployment)
    url = f"https://{CONSOLE}/cli/server/{server}/deployment/{deployment}"
    assert user.error(f"server rollback --id {server}") == f"{NO_ANSWER} ({url})"
    assert [request.method for request in services.requests[-2:]] == ["GET", "DELETE"]


def as_http_answer(answer):
    head = "".join(f"{name}: {value}\r\n" for name, value in answer.headers.items())
    return f"HTTP/1.1 {answer.status} OK\r\n{head}Content-Length: {len(answer.body)}\r\n\r\n".encode() + answer.body


@pytest.mark.parametrize(
    "body, pause",
    [(b"moved", 0.3), (as_http_answer(envelope(False)), 0), (as_http_answer(envelope(False)), 0.3)],
)
def test_the_body_of_a_redirect_is_never_the_next_answer(user, services, body, pause):
    image = user.create(f"image create --org {ORG} -n web")
    services.script(Answer(307, body, {"Location": f"/cli/image/{image}"}, pause=pause), path=image)
    assert user.output(f"image delete --id {image}") == "Image successfully deleted.\n"
    assert [request.method for request in services.requests[-2:]] == ["DELETE", "DELETE"]
