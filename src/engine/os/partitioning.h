#pragma once

#include "engine/os/file_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mirkelvm {

struct PartitioningError : support::EnumError<PartitioningError> {
    using EnumError::EnumError;

    static constexpr Case<> DeviceNotFound{"DeviceNotFound", "device not found for the partition"};
    static constexpr Case<> DeviceNotSet{"DeviceNotSet", "device has not yet been assigned for the partition"};
    static constexpr Case<CommandError> ExecutionError{"ExecutionError", "error executing partition command: {}"};
    static constexpr Case<> MultipleWithNoneSize{"MultipleWithNoneSize", "multiple partitions do not define size"};
    static constexpr Case<> NoneSizeNotLast{"NoneSizeNotLast", "a partition with a None size is not last in the list"};
    static constexpr Case<> NotSinglePartition{
        "NotSinglePartition", "a single partition is required for disks without a partitioning scheme"};
    static constexpr Case<PartitionType> TypeNotSupported{"TypeNotSupported", "partition type {} is not supported"};
};

namespace os::linux {

/// The first and the last sector of a partition.
struct Extent {
    std::uint64_t start;
    std::uint64_t end;
};

// These three throw `PartitioningError`.

/// Writes an empty GPT.
void create_partition_table(const std::string& disk);

/// Adds a partition to the table and gives its device. An EFI partition must be the first, and named like its flag.
std::string add_partition(const std::string& disk, const std::string& name, const PartitionType& type, Extent extent);

/// Only ext4 gets the label.
void create_file_system(const PartitionType& type, const std::string& device, const std::string& label);

/// The names in `dir` that begin with `prefix`; none if it cannot be listed.
std::vector<std::string> list_files_starting_with(const std::string& dir, const std::string& prefix);

/// Whether the kernel would give a partition of `disk` that name: "sda1" and "nbd0p1", but neither "sdaa" nor "nbd01".
bool is_partition_name(std::string_view name, std::string_view disk);

} // namespace os::linux
} // namespace mirkelvm
