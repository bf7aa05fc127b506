"""Reads the files of a built image as they lie on its disk, without mounting it and without root: the partition table
here, the ext4 file systems with debugfs."""

import struct
import subprocess

SECTOR = 512
# The partitions whose files are measured, by number, and where the image's init mounts them.
MEASURED = {2: "/", 3: "/usr"}
S_IFMT, S_IFDIR, S_IFREG = 0o170000, 0o040000, 0o100000
DEBUGFS = "/sbin/debugfs"  # where e2fsprogs puts it, which is not on an ordinary user's PATH


def partition_offsets(image):
    """The first byte of each partition, by its number, from the GPT."""
    with image.open("rb") as disk:
        disk.seek(SECTOR)
        header = disk.read(92)
        if header[:8] != b"EFI PART":
            raise ValueError(f"{image} has no GPT")
        table, entries, entry_size = struct.unpack_from("<QII", header, 72)
        disk.seek(table * SECTOR)
        found = {}
        for number in range(1, entries + 1):
            entry = disk.read(entry_size)
            if entry[:16] != bytes(16):  # the type of an unused entry is zero
                found[number] = struct.unpack_from("<Q", entry, 32)[0] * SECTOR
        return found


class FileSystem:
    def __init__(self, image, offset):
        self.device = f"{image}?offset={offset}"

    def request(self, line):
        """The output of one debugfs request. debugfs tells of a failure on standard error only."""
        result = subprocess.run([DEBUGFS, "-R", line, self.device], capture_output=True, check=True)
        problems = result.stderr.decode(errors="replace").splitlines()[1:]  # after its version
        if problems:
            raise RuntimeError(f"debugfs {line}: {' '.join(problems)}")
        return result.stdout

    def walk(self, directory="/"):
        """Each file's path and mode, depth first."""
        for line in self.request(f'ls -p "{directory}"').decode().splitlines():
            if not line:
                continue
            _, _, mode, _, _, name, _, _ = line.split("/")
            path, mode = f"{directory.rstrip('/')}/{name}", int(mode, 8)
            if mode & S_IFMT == S_IFDIR and name not in (".", ".."):
                yield from self.walk(path)
            elif mode & S_IFMT == S_IFREG:
                yield path, mode

    def read(self, path):
        return self.request(f'cat "{path}"')


def programs(image):
    """The content of each file with an execute bit, by its path in the running image."""
    offsets = partition_offsets(image)
    found = {}
    for number, mount_point in MEASURED.items():
        files = FileSystem(image, offsets[number])
        for path, mode in files.walk():
            if mode & 0o111:
                found[mount_point.rstrip("/") + path] = files.read(path)
    return found
