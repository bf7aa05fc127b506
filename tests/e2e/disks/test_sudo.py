"""Under sudo the program runs as root, in a home that belongs to the user."""

import os

import pytest
from standin.user import STANDIN

USER, GROUP, OTHER_GROUP = 1234, 1235, 1236


@pytest.mark.parametrize("stored_group", [None, OTHER_GROUP])
def test_a_login_leaves_the_credentials_to_their_owner(stranger, stored_group):
    stranger.program = STANDIN
    stranger.credentials.parent.mkdir()
    os.chown(stranger.credentials.parent, USER, GROUP)
    if stored_group:
        stranger.store_sign_in()
        os.chown(stranger.credentials, USER, stored_group)
        stranger.credentials.chmod(0o644)

    stranger.output("login", SUDO_UID=USER)
    status = stranger.credentials.stat()
    assert (status.st_uid, status.st_gid, status.st_mode & 0o7777) == (USER, stored_group or GROUP, 0o600)
    assert os.listdir(stranger.credentials.parent) == ["credentials.json"]
