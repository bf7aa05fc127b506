"""A tiny test file, run under the suite's own conftest.py: for what that conftest does to the tests that it runs."""

import os
import subprocess

from .user import COMMAND_BOUND, ROOT


def tiny_run(directory, tests, selected=""):
    """Lays the text of a test file, `tests`, in the directory. Gives the command that runs its tests there, or the one
    selected, with the suite's own conftest.py."""
    (directory / "test_tiny.py").write_text(tests)
    python = ["env", f"PYTHONPATH={ROOT / 'tests/e2e'}:{ROOT / 'tests'}", "/usr/bin/python3", "-B"]
    pytest = ["-m", "pytest", "-q", "--color=no", "-p", "no:cacheprovider", "-p", "conftest"]
    return [*python, *pytest, f"test_tiny.py{selected}"]


def run_here(directory, tests, *options, selected="", caller=(), **environment):
    """Runs the tiny tests on this machine, as the words `caller` make somebody run them, with their scratch in the
    directory too. `options` go to pytest, and `environment` adds variables."""
    return subprocess.run(
        [*caller, *tiny_run(directory, tests, selected), *options],
        cwd=directory,
        env=os.environ | {"TMPDIR": str(directory), **environment},
        capture_output=True,
        text=True,
        timeout=COMMAND_BOUND,
    )
