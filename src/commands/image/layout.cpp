#include "commands/image/layout.h"

#include "commands/build/steps.h"

#include <algorithm>

namespace mirkelvm::image::version {
namespace {

constexpr std::uint64_t esp_size_mib = 50;

std::optional<std::uint64_t> bytes_of(std::optional<std::uint64_t> mib) {
    return mib ? std::optional(mib_to_bytes(*mib)) : std::nullopt;
}

Partition& root_partition(Disk& disk) {
    const auto partitions = disk.partitions();
    const auto root = std::ranges::find_if(partitions, &Partition::is_root);
    if (root == partitions.end()) {
        support::fail("root partition not found");
    }
    return *root;
}

} // namespace

Disk get_disk(const CreateArgs& args, const Config& config) {
    create_logger.debug("creating the disk specification");
    create_logger.debug("creating the partition specifications");
    std::vector<Partition> partitions;
    partitions.emplace_back("esp", "/boot/efi", PartitionType::Efi, bytes_of(esp_size_mib));
    partitions.emplace_back("rootfs", "/", PartitionType::Ext4, bytes_of(args.rootfs_size));
    if (args.deployment_config) {
        partitions.emplace_back("deployfs", "/usr", PartitionType::Ext4, bytes_of(args.deployfs_size));
    }
    if (args.data_config) {
        partitions.emplace_back("varfs", "/var", PartitionType::Ext4);
    }
    return build::make_disk(create_logger, config, args.env, std::move(partitions), build::Scheme::Gpt);
}

void mount_root_partition(Disk& disk, const std::string& root) {
    create_logger.debug("mounting the root directory");
    root_partition(disk).mount(root);
}

void unmount_root_partition(Disk& disk) {
    create_logger.debug("unmounting the root directory");
    root_partition(disk).unmount();
}

void mount_esp_partition(Disk& disk, const std::string& root) {
    create_logger.debug("mounting the ESP partition");
    for (Partition& partition : disk.partitions()) {
        if (!partition.is_root()) {
            partition.mount(root);
        }
    }
}

void unmount_esp_partition(Disk& disk) {
    create_logger.debug("unmount ESP partition");
    for (Partition& partition : disk.partitions()) {
        if (!partition.is_root()) {
            partition.unmount();
        }
    }
}

} // namespace mirkelvm::image::version
