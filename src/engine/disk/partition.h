#pragma once

#include "engine/os/file_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mirkelvm {

/// One partition of a disk, and the owner of its mount.
class Partition {
public:
    Partition(std::string name, std::string mount_point, PartitionType type,
              std::optional<std::uint64_t> size = std::nullopt);
    Partition(Partition&& other) noexcept;
    Partition& operator=(Partition&&) = delete;
    ~Partition();

    /// In the partition table, and as the label of an ext4 file system.
    std::string name;
    /// Inside the image.
    std::string mount_point;
    PartitionType partition_type;
    /// In bytes. Without one, the partition takes the rest of the disk.
    std::optional<std::uint64_t> size;
    /// Known once the disk is partitioned.
    std::optional<std::string> device;

    bool is_root() const;

    /// Throws `PartitioningError`.
    void format() const;

    /// Mounts it at its mount point below `root`, which must exist. Throws `MountError`.
    void mount(const std::string& root);

    /// Writes out what is pending. `umount` does that too, but succeeds even if the device has refused the data.
    void flush() const;

    /// Does nothing if it is not mounted. Throws `CommandError`, and then it is still mounted.
    void unmount();

private:
    std::optional<std::string> mounted_at_;
};

} // namespace mirkelvm
