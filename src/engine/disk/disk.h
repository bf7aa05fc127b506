#pragma once

#include "engine/disk/partition.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mirkelvm {

/// A raw image file to create.
struct MemoryDiskSpecification {
    std::string path;
    std::vector<Partition> partitions;
    /// In bytes.
    std::uint64_t size;
    /// One file system on the whole disk, and no partition table.
    bool no_partition_scheme;
};

/// A block device to overwrite.
struct DiskDeviceSpecification {
    std::string path;
    std::vector<Partition> partitions;
    bool no_partition_scheme;
};

/// Fails if the bytes do not fit in 64 bits.
std::uint64_t mib_to_bytes(std::uint64_t mib);

/// The block device on which an image is built. When it goes, it unmounts its partitions and detaches its image file.
class Disk {
public:
    /// Creates the file and attaches it to a network block device. The file stays, whatever happens.
    static Disk from_memory_disk(MemoryDiskSpecification specification);
    static Disk from_disk_device(DiskDeviceSpecification specification);

    Disk(Disk&& other) noexcept;
    Disk& operator=(Disk&&) = delete;
    ~Disk();

    /// Makes the partitions and their file systems. Throws `PartitioningError`, and undoes nothing.
    void partition();

    /// In the order of the disk. The root is to be mounted first, and the others in this order.
    std::span<Partition> partitions() { return partitions_; }

    /// Fails if anything written to a mounted partition has not reached the device.
    void flush() const;

private:
    Disk(std::string device, std::vector<Partition> partitions, std::uint64_t size, bool no_partition_scheme,
         bool memory_backed);

    void format_whole_device();
    void validate_sizes() const;
    void release_partitions();

    std::string device_;
    std::vector<Partition> partitions_;
    std::uint64_t size_;
    bool no_partition_scheme_;
    bool memory_backed_;
};

} // namespace mirkelvm
