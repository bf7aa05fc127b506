#include "engine/disk/partition.h"

#include "engine/os/partitioning.h"
#include "support/descriptor.h"
#include "support/log.h"
#include "support/path.h"

#include <fcntl.h>
#include <unistd.h>

namespace mirkelvm {
namespace {

constexpr support::Logger logger("mirkelvm::partition");

} // namespace

Partition::Partition(std::string name, std::string mount_point, PartitionType type, std::optional<std::uint64_t> size)
    : name(std::move(name)), mount_point(std::move(mount_point)), partition_type(type), size(size) {}

Partition::Partition(Partition&& other) noexcept
    : name(std::move(other.name)), mount_point(std::move(other.mount_point)), partition_type(other.partition_type),
      size(other.size), device(std::move(other.device)), mounted_at_(std::exchange(other.mounted_at_, std::nullopt)) {}

Partition::~Partition() {
    try {
        unmount();
    } catch (const support::Error& error) {
        logger.warn("partition dropped without unmounting first: {}", error);
    }
}

bool Partition::is_root() const {
    return std::is_eq(support::compare_paths(mount_point, "/"));
}

void Partition::format() const {
    if (!device) {
        throw PartitioningError(PartitioningError::DeviceNotSet);
    }
    os::linux::create_file_system(partition_type, *device, name);
}

void Partition::mount(const std::string& root) {
    logger.debug("mounting partition");
    if (!device) {
        throw MountError(MountError::DeviceNotSet);
    }
    std::string dir = support::join_path(root, mount_point);
    os::linux::mount(partition_type, *device, dir);
    mounted_at_ = std::move(dir);
}

void Partition::flush() const {
    if (mounted_at_) {
        support::with_context(
            [&] { support::check(::syncfs(support::Descriptor::open(*mounted_at_, O_RDONLY).get())); },
            "unable to write partition {} to its disk: {}", name);
    }
}

void Partition::unmount() {
    if (!mounted_at_) {
        return;
    }
    try {
        os::linux::unmount(*mounted_at_);
    } catch (const CommandError& error) {
        logger.warn("unable to unmount directory {}: {}", *mounted_at_, error);
        throw;
    }
    logger.debug("unmount successful");
    mounted_at_.reset();
}

} // namespace mirkelvm
