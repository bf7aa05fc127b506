"""All stand-in services on one loopback port, which is both an HTTP proxy and a TLS server."""

import io
import os
import shutil
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import unquote, urlsplit

from .authorization import Authorization
from .console import Console
from .messages import Answer, Request

CONSOLE = "console.mirkel.example"
AUTH = "auth.mirkel.example"
DOWNLOAD = "download.mirkel.example"
TLS_HANDSHAKE = b"\x16"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def handle(self):
        if self.request.recv(1, socket.MSG_PEEK) == TLS_HANDSHAKE:
            self.start_tls()
        super().handle()

    def finish(self):
        super().finish()
        self.request.close()

    def start_tls(self):
        self.rfile.close()
        self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        self.setup()

    def do_CONNECT(self):
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self.start_tls()
        self.close_connection = False

    def serve(self):
        scheme = "https" if isinstance(self.request, ssl.SSLSocket) else "http"
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        request = Request(self.command, scheme, self.headers["Host"], urlsplit(self.path).path, self.headers, body)
        answer = self.server.answer(request)
        self.close_connection = answer.cut_off or answer.hang_up or answer.stall or answer.unframed
        if answer.hang_up:
            return

        with answer.body.open("rb") if isinstance(answer.body, Path) else io.BytesIO(answer.body) as content:
            self.send_response(answer.status)
            for name, value in answer.headers.items():
                self.send_header(name, value)
            if not answer.unframed:
                self.send_header("Content-Length", content.seek(0, io.SEEK_END) + (answer.cut_off or answer.stall))
            self.end_headers()
            self.wfile.flush()
            time.sleep(answer.pause)
            content.seek(0)
            shutil.copyfileobj(content, self.wfile)
        if answer.stall:
            self.request.recv(1)

    do_GET = do_POST = do_DELETE = serve

    def log_message(self, *_):
        pass


def hashed_name(certificate):
    """The name of a certificate in a hashed directory, but for the suffix: the hash of its subject."""
    command = ["openssl", "x509", "-hash", "-noout", "-in", certificate]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def openssl_verifies(certificate, cwd, *, directories=None, file=None):
    """Whether OpenSSL's own lookups, which curl uses too, find the issuer of `certificate` in `directories`, a list as
    `SSL_CERT_DIR` takes it, or in `file`, a bundle as `SSL_CERT_FILE` names it. Its `-CApath` takes one directory. As
    for curl, a certificate found there is a root."""
    assert (directories is None) != (file is None)
    verify = ["openssl", "verify", "-partial_chain", "-no-CAstore", "-no-CApath" if file else "-no-CAfile", certificate]
    environment = {"PATH": os.environ["PATH"]} | (
        {"SSL_CERT_FILE": str(file)} if file else {"SSL_CERT_DIR": str(directories)}
    )
    return subprocess.run(verify, cwd=cwd, env=environment, capture_output=True).returncode == 0


class Services(ThreadingHTTPServer):
    """Serves while it is entered as a context. `authority` is a directory made by make-authority."""

    def __init__(self, authority):
        super().__init__(("127.0.0.1", 0), Handler)
        self.ca_file = authority / "ca.pem"
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(authority / "server.pem", authority / "server.key")
        self.port = self.server_address[1]
        self.proxy = f"http://127.0.0.1:{self.port}"

        self.authorization = Authorization()
        self.console = Console(self.authorization.token)
        self.downloads = {}  # the download site: file name -> bytes or Path
        self.requests = []
        self.scripted = []

    def __enter__(self):
        threading.Thread(target=self.serve_forever, args=(0.02,), daemon=True).start()
        return self

    def __exit__(self, *_):
        self.shutdown()
        self.server_close()

    def script(self, *answers, path=""):
        """Gives these answers, once each, to the next requests whose path ends in `path`."""
        self.scripted += [(path, answer) for answer in answers]

    def publish_toolchain(self, version, archive):
        self.downloads["latest.txt"] = f"{version}\n".encode()
        self.downloads[f"toolchain-{version}-x86_64.tar.gz"] = archive

    def answer(self, request):
        self.requests.append(request)
        for index, (path, _) in enumerate(self.scripted):
            if request.path.endswith(path):
                return self.scripted.pop(index)[1]
        if request.host == AUTH:
            return self.authorization.answer(request)
        if request.host == DOWNLOAD:
            content = self.downloads.get(unquote(request.path.removeprefix("/download/")))
            return Answer(404) if content is None else Answer(body=content)
        return self.console.answer(request)

    def handle_error(self, request, client_address):
        # A client that distrusts the certificate, or has heard enough, just leaves.
        if not isinstance(sys.exception(), OSError):
            super().handle_error(request, client_address)
