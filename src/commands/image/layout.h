#pragma once

// The partitions of an image: esp, rootfs and, on request, deployfs and varfs.

#include "commands/image/version_create.h"
#include "engine/config/config.h"
#include "engine/disk/disk.h"
#include "support/log.h"

namespace mirkelvm::image::version {

inline constexpr support::Logger create_logger("mirkelvm::commands::image::version::create");

/// The disk of the configuration, partitioned and formatted.
Disk get_disk(const CreateArgs& args, const Config& config);

void mount_root_partition(Disk& disk, const std::string& root);
void unmount_root_partition(Disk& disk);

// These two deal with every partition but the root, not only with the EFI system partition.
void mount_esp_partition(Disk& disk, const std::string& root);
void unmount_esp_partition(Disk& disk);

} // namespace mirkelvm::image::version
