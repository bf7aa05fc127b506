#!/bin/sh
# Usage: peer.sh DEVICE SOURCE_DIRECTORY MOUNT_POINT
# What an operator would write in place of `mirkelvm server deployment create`.
set -eu

mkfs.ext4 -L deployfs "$1"
mount -t ext4 "$1" "$3"
trap 'umount "$3"' EXIT
cp -r "$2" "$3/files"
chmod -R 0400 "$3/files"
evmctl ima_hash -a sha256 -r "$3/files"
find "$3/files" -type f -exec openssl dgst -sha256 {} +
