"""scripts/guest, as the tests run it."""

import subprocess

from .user import COMMAND_BOUND, ROOT


def run_in_guest(*arguments, cwd, caller=()):
    """Runs `scripts/guest ARGUMENTS` to its end, as the words `caller` make somebody run it, and gives its result."""
    return subprocess.run(
        [*caller, ROOT / "scripts/guest", *arguments],
        cwd=cwd,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        encoding="utf-8",
        errors="replace",
        timeout=COMMAND_BOUND,
    )
