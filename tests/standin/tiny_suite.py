"""A tiny test file, run under the suite's own conftest.py: for what that conftest does to the tests that it runs."""

from .user import ROOT


def tiny_run(directory, tests, selected=""):
    """Lays the text of a test file, `tests`, in the directory. Gives the command that runs its tests there, or the one
    selected, with the suite's own conftest.py."""
    (directory / "test_tiny.py").write_text(tests)
    python = ["env", f"PYTHONPATH={ROOT / 'tests/e2e'}:{ROOT / 'tests'}", "/usr/bin/python3", "-B"]
    pytest = ["-m", "pytest", "-q", "--color=no", "-p", "no:cacheprovider", "-p", "conftest"]
    return [*python, *pytest, f"test_tiny.py{selected}"]
