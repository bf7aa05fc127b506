"""An operator's first day, against the stand-ins. Needs root, nbd and vfat.

    python3 -m standin.walkthrough DIRECTORY

Leaves DIRECTORY/home/image.raw, and in DIRECTORY/uploaded.json the records that the console received.
"""

import json
import shutil
import sys
from pathlib import Path

from .console import ORG
from .services import Services
from .user import AUTHORITY, ROOT, STANDIN, TOOLCHAIN, User


class WatchedUser(User):
    def run(self, line, **changes):
        print(f"\n$ mirkelvm {line}", flush=True)
        result = super().run(line, **changes)
        print(result.stdout + result.stderr, end="", flush=True)
        return result


def main(directory):
    with Services(AUTHORITY) as services:
        services.publish_toolchain("1.0", TOOLCHAIN)
        user = WatchedUser(services, directory / "home", STANDIN)
        shutil.copytree(ROOT / "examples", user.home, dirs_exist_ok=True)

        user.output("toolchain install")
        user.output("login")
        user.output("organization list")
        image = user.create(f"image create --org {ORG} --name shop")
        server = user.create(f"server create --org {ORG} --name shop-1")
        user.output(
            f"-v image version create --org {ORG} --image {image} --server {server} --name 1.0 --vars vars.json"
            " --config image.yaml --rootfs-size 96 --static-resolv"
            " --deployment-config deployment.yaml --deployfs-size 48 --data-config data.yaml"
        )
        user.output(f"image version list --image {image}")

        [version], [deployment] = services.console.versions.values(), services.console.deployments.values()
        (directory / "uploaded.json").write_text(json.dumps({"version": version, "deployment": deployment}, indent=2))


if __name__ == "__main__":
    main(Path(sys.argv[1]).resolve())
