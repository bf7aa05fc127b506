import pytest

pytest.register_assert_rewrite("standin.user")

from standin.services import Services
from standin.user import AUTHORITY, User


@pytest.fixture
def services():
    with Services(AUTHORITY) as running:
        yield running


@pytest.fixture
def stranger(services, tmp_path):
    """A user who has not signed in."""
    return User(services, tmp_path / "home")


@pytest.fixture
def user(stranger):
    stranger.store_sign_in()
    return stranger
