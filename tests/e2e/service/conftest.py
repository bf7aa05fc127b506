import shutil
import subprocess

import pytest
from standin.services import hashed_name, openssl_verifies
from standin.user import AUTHORITY

OPENSSL_WALK = pytest.StashKey[str]()


@pytest.fixture(scope="session")
def openssl_passes_over_what_yields_no_certificate(request, tmp_path_factory):
    """Whether the machine's `openssl` walks a hashed directory past an entry that yields no certificate, as OpenSSL
    does since 3.0.22, or ends the walk there, as it did before. An empty `.0` before the stand-ins' authority at `.1`
    tells. The end of the run says which."""
    directory = tmp_path_factory.mktemp("walk")
    name = hashed_name(AUTHORITY / "ca.pem")
    (directory / f"{name}.0").touch()
    shutil.copy(AUTHORITY / "ca.pem", directory / f"{name}.1")
    passes_over = openssl_verifies(AUTHORITY / "server.pem", directory, directories=directory)
    version = subprocess.run(["openssl", "version"], check=True, capture_output=True, text=True).stdout.strip()
    walk = "passes over" if passes_over else "ends its walk at"
    request.config.stash[OPENSSL_WALK] = f"{version} {walk} a hashed name that yields no certificate"
    return passes_over


def pytest_terminal_summary(terminalreporter, config):
    if walk := config.stash.get(OPENSSL_WALK, None):
        terminalreporter.write_line(f"The machine's openssl: {walk}")
