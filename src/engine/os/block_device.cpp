#include "engine/os/block_device.h"

#include "engine/os/command.h"
#include "engine/os/log.h"
#include "support/files.h"
#include "support/utf8.h"

#include <chrono>
#include <thread>

namespace mirkelvm::os::linux {

std::string read_sector_count(const std::string& name, const std::string& block_directory) {
    return std::string(support::trim(support::read_text_file(fmt::format("{}/{}/size", block_directory, name))));
}

void wait_for_devices(std::string_view message) {
    logger.debug("{}", message);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

std::string find_free_nbd(const std::string& block_directory) {
    constexpr int device_count = 8;
    try {
        for (int number = 0; number < device_count; ++number) {
            if (const std::string name = fmt::format("nbd{}", number);
                read_sector_count(name, block_directory) == "0") {
                return "/dev/" + name;
            }
        }
    } catch (const support::Error& error) {
        throw CommandError(CommandError::ExecutionError, "Error encountered while searching for free NBD.", error);
    }
    const std::string none_free = "No free NBD found.";
    throw CommandError(CommandError::ExecutionError, none_free, support::Error(none_free));
}

void create_disk_image(const std::string& path, std::uint64_t size) {
    logger.debug("creating disk image");
    execute("qemu-img", {"create", "-f", "raw", path_argument(path), std::to_string(size)});
    logger.info("created vm disk image: {}", path);
}

std::string attach_disk_image_file(const std::string& path) {
    logger.debug("creating new memory disk from file {}", path);
    std::string device = find_free_nbd();
    run_program("qemu-nbd", {"--connect", device, "-f", "raw", path_argument(path)});
    wait_for_devices("sleeping to allow device to register");
    logger.info("memory disk created for file {} at {}", path, device);
    return device;
}

void detach_disk_image_file(const std::string& device) {
    logger.debug("disconnecting network block device: {}", device);
    run_program("qemu-nbd", {"--disconnect", device},
                FailureNames{"Error disconnecting nbd", "qemu-nbd returned error exit code"});
}

} // namespace mirkelvm::os::linux
