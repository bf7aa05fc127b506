#include "engine/os/block_device.h"

#include "engine/os/command.h"
#include "engine/os/host_lock.h"
#include "engine/os/log.h"
#include "engine/os/nbd_connection.h"
#include "engine/os/privileges.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/path.h"
#include "support/temporary.h"
#include "support/text.h"
#include "support/utf8.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace mirkelvm::os::linux {
namespace {

constexpr const char* nbd_lock = "/run/mirkelvm-nbd.lock";

/// Puts a new empty file of mode 0600, which belongs to the invoking user, in place of a file or link of that name.
/// An old file is not reused, since whoever may read it or holds it open would see what the build writes.
void make_private_file(const std::string& path) {
    const auto name = support::file_name(path);
    if (!name) {
        support::fail("not a valid path for a file: {}", path);
    }
    if (struct stat existing{};
        ::lstat(support::c_string(path), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        support::fail("{} is neither a file nor a link", path);
    }
    const std::string directory = support::parent_path(path).value_or("");
    support::TemporaryFile file(directory.empty() ? "." : directory);
    const Owner owner = invoking_owner();
    support::check(::fchown(file.file().get(), owner.uid, owner.gid));
    support::check(::fchmod(file.file().get(), 0600));
    file.keep_as(*name);
}

} // namespace

std::string read_sector_count(const std::string& name, const std::string& block_directory) {
    return std::string(support::trim(support::read_text_file(fmt::format("{}/{}/size", block_directory, name))));
}

void require_standard_block_device(const std::string& device) {
    const support::Descriptor opened = support::Descriptor::open(device, O_RDONLY);
    if (!S_ISBLK(opened.status().st_mode)) {
        support::fail("{} is not a block device", device);
    }
    int bytes = 0;
    support::check(::ioctl(opened.get(), BLKSSZGET, &bytes));
    if (std::cmp_not_equal(bytes, sector_size)) {
        support::fail("device {} has logical sectors of {} bytes, and only {}-byte sectors are supported", device,
                      bytes, sector_size);
    }
}

void wait_for_devices(std::string_view message) {
    logger.debug("{}", message);
    support::wait_for(std::chrono::milliseconds(500));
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
    // qemu-img would make a file that the umask lets others read, and keep the mode of one that exists.
    support::with_context([&] { make_private_file(path); }, "unable to create the image file {}: {}", path);
    execute("qemu-img", {"create", "-f", "raw", path_argument(path), std::to_string(size)});
    logger.info("created vm disk image: {}", path);
}

std::string attach_disk_image_file(const std::string& path) {
    logger.debug("creating new memory disk from file {}", path);
    // A device shows its connection in its size only after a while, so builds side by side would each find the same
    // device free: the search, the connection and the pause are one step for the whole host.
    const HostLock one_at_a_time(nbd_lock);
    std::string device = find_free_nbd();
    connect_nbd(device, path);
    try {
        wait_for_devices("sleeping to allow device to register");
    } catch (const support::Interrupted&) {
        // Until its disk owns it, the device is released here, and before another build can find it.
        try {
            detach_disk_image_file(device);
        } catch (const support::Error& error) {
            logger.warn("unable to detach {}: {}", device, error);
        }
        throw;
    }
    logger.info("memory disk created for file {} at {}", path, device);
    return device;
}

void detach_disk_image_file(const std::string& device) {
    logger.debug("disconnecting network block device: {}", device);
    const support::DeferredInterrupts to_the_end;
    run_program("qemu-nbd", {"--disconnect", device},
                FailureNames{"Error disconnecting nbd", "qemu-nbd returned error exit code"});
}

} // namespace mirkelvm::os::linux
