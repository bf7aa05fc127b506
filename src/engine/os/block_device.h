#pragma once

// Image files, and the block devices through which disks are reached.

#include <cstdint>
#include <string>

namespace mirkelvm::os::linux {

inline constexpr std::uint64_t sector_size = 512;

/// Where the kernel lists its block devices.
inline constexpr const char* sysfs_block_directory = "/sys/class/block";

/// The size of a device such as "sdb", in sectors, as the kernel writes it.
std::string read_sector_count(const std::string& name, const std::string& block_directory = sysfs_block_directory);

/// Fails unless `device` is a block device whose logical sectors have `sector_size` bytes, which every sector number
/// here assumes. Anything else that the kernel lists under its name, a FIFO for one, is refused before it is used.
void require_standard_block_device(const std::string& device);

/// Logs `message`, and gives the kernel time to make device nodes. Throws `Interrupted`.
void wait_for_devices(std::string_view message);

// The functions below throw `CommandError`.

/// The first of /dev/nbd0 to /dev/nbd7 that has nothing attached.
std::string find_free_nbd(const std::string& block_directory = sysfs_block_directory);

/// Makes a raw image file of `size` bytes, in place of what has its name. It is the invoking user's, and nobody
/// else may read it. Also throws if the file cannot be made.
void create_disk_image(const std::string& path, std::uint64_t size);

/// Gives the network block device that now shows the file. A signal ends it at once with `Interrupted`, and leaves
/// no device attached.
std::string attach_disk_image_file(const std::string& path);
void detach_disk_image_file(const std::string& device);

} // namespace mirkelvm::os::linux
