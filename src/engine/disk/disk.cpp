#include "engine/disk/disk.h"

#include "engine/os/block_device.h"
#include "engine/os/partitioning.h"
#include "support/log.h"
#include "support/path.h"
#include "support/text.h"

#include <algorithm>

namespace mirkelvm {
namespace {

using os::linux::sector_size;

constexpr support::Logger logger("mirkelvm::disk");

// The protective MBR and the table come first, and a copy of the table comes last.
constexpr std::uint64_t first_usable_sector = 34;
constexpr std::uint64_t sectors_reserved_at_end = 35;

} // namespace

std::uint64_t mib_to_bytes(std::uint64_t mib) {
    constexpr int shift = 20;
    if (mib > UINT64_MAX >> shift) {
        support::fail("a size of {} MiB is too large", mib);
    }
    return mib << shift;
}

Disk::Disk(std::string device, std::vector<Partition> partitions, std::uint64_t size, bool no_partition_scheme,
           bool memory_backed)
    : device_(std::move(device)), partitions_(std::move(partitions)), size_(size),
      no_partition_scheme_(no_partition_scheme), memory_backed_(memory_backed) {}

Disk::Disk(Disk&& other) noexcept
    : Disk(std::move(other.device_), std::move(other.partitions_), other.size_, other.no_partition_scheme_,
           std::exchange(other.memory_backed_, false)) {}

Disk Disk::from_memory_disk(MemoryDiskSpecification specification) {
    auto& [path, partitions, size, no_partition_scheme] = specification;
    logger.debug("creating new memory disk");
    os::linux::create_disk_image(path, size);
    return {os::linux::attach_disk_image_file(path), std::move(partitions), size, no_partition_scheme, true};
}

Disk Disk::from_disk_device(DiskDeviceSpecification specification) {
    auto& [path, partitions, no_partition_scheme] = specification;
    logger.debug("Creating new Disk from disk device specification.");
    const auto name = support::file_name(path);
    if (!name) {
        support::fail("Not a valid device path: {}", path);
    }
    logger.debug("Device path is {} and device is {}.", path, *name);
    const std::string sectors = os::linux::read_sector_count(*name);
    logger.debug("Device has size of {} sectors.", sectors);
    os::linux::require_standard_block_device(path);
    const std::uint64_t size = support::parse_decimal(sectors, UINT64_MAX / sector_size) * sector_size;
    return {path, std::move(partitions), size, no_partition_scheme, false};
}

Disk::~Disk() {
    release_partitions();
    if (!memory_backed_) {
        return;
    }
    try {
        os::linux::detach_disk_image_file(device_);
        logger.info("detached disk image file {}", device_);
    } catch (const support::Error& error) {
        logger.warn("unable to detach disk image file {}: {}", device_, error);
    }
}

// In the reverse of the order of mounting: the root is busy while anything is mounted beneath it.
void Disk::release_partitions() {
    std::optional<Partition> root;
    for (; !partitions_.empty(); partitions_.pop_back()) {
        if (partitions_.back().is_root()) {
            root.emplace(std::move(partitions_.back()));
        }
    }
}

void Disk::partition() {
    logger.debug("partitioning disk");
    if (no_partition_scheme_) {
        format_whole_device();
        return;
    }
    validate_sizes();
    logger.debug("creating new GPT partition on {}", device_);
    os::linux::create_partition_table(device_);

    std::uint64_t start = first_usable_sector;
    for (Partition& partition : partitions_) {
        const std::uint64_t end =
            partition.size ? start + *partition.size / sector_size - 1 : size_ / sector_size - sectors_reserved_at_end;
        partition.device = os::linux::add_partition(device_, partition.name, partition.partition_type, {start, end});
        partition.format();
        start = end + 1;
    }
    logger.info("successfully partitioned disk {}", device_);
}

void Disk::format_whole_device() {
    logger.debug("partitioning a disk with no partitioning scheme");
    if (partitions_.size() != 1) {
        throw PartitioningError(PartitioningError::NotSinglePartition);
    }
    partitions_.front().device = device_;
    partitions_.front().format();
}

void Disk::validate_sizes() const {
    logger.debug("validating partitions");
    const auto without_size = std::ranges::count_if(partitions_, [](const Partition& each) { return !each.size; });
    if (without_size > 1) {
        throw PartitioningError(PartitioningError::MultipleWithNoneSize);
    }
    if (without_size == 1 && partitions_.back().size) {
        throw PartitioningError(PartitioningError::NoneSizeNotLast);
    }
}

void Disk::flush() const {
    std::ranges::for_each(partitions_, &Partition::flush);
}

} // namespace mirkelvm
