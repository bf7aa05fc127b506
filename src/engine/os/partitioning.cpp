#include "engine/os/partitioning.h"

#include "engine/os/block_device.h"
#include "engine/os/log.h"
#include "support/files.h"
#include "support/path.h"
#include "support/text.h"

#include <algorithm>

namespace mirkelvm::os::linux {
namespace {

void run_tool(const std::string& program, const std::vector<std::string>& args) {
    try {
        run_program(program, args);
    } catch (const CommandError& error) {
        throw PartitioningError(PartitioningError::ExecutionError, error);
    }
}

void require_supported(const PartitionType& type) {
    if (!type.is_supported()) {
        throw PartitioningError(PartitioningError::TypeNotSupported, type);
    }
}

std::vector<std::string> list_related_devices(const std::string& dir, const std::string& disk_name) {
    std::vector<std::string> names = list_files_starting_with(dir.empty() ? "." : dir, disk_name);
    logger.debug("Devices with the same name as the device: {{{}}}", support::debug_list(names));
    return names;
}

} // namespace

void create_partition_table(const std::string& disk) {
    run_tool("parted", {"-s", path_argument(disk), "mklabel", "gpt"});
    wait_for_devices("Sleeping to allow time for new devices to appear.");
}

std::string add_partition(const std::string& disk, const std::string& name, const PartitionType& type, Extent extent) {
    logger.debug("Adding a partition to the device {}.", disk);
    const auto dir = support::parent_path(disk);
    const auto disk_name = support::file_name(disk);
    if (!dir || !disk_name) {
        throw PartitioningError(PartitioningError::DeviceNotFound);
    }
    const std::vector<std::string> before = list_related_devices(*dir, *disk_name);

    require_supported(type);
    std::vector<std::string> args{"-s", path_argument(disk), "mkpart", name, std::string(type.parted_word)};
    args.insert(args.end(), {fmt::format("{}s", extent.start), fmt::format("{}s", extent.end)});
    if (type == PartitionType::Efi) {
        args.insert(args.end(), {"set", "1", name, "on"});
    }
    run_tool("parted", args);
    wait_for_devices("Sleeping to allow time for new partition device to appear.");

    // What is found here gets formatted, so another disk that has just been plugged in must not qualify.
    for (const std::string& candidate : list_related_devices(*dir, *disk_name)) {
        if (is_partition_name(candidate, *disk_name) && std::ranges::find(before, candidate) == before.end()) {
            std::string device = support::join_path(*dir, candidate);
            logger.debug("New partition device: {}", device);
            return device;
        }
    }
    throw PartitioningError(PartitioningError::DeviceNotFound);
}

void create_file_system(const PartitionType& type, const std::string& device, const std::string& label) {
    require_supported(type);
    if (type == PartitionType::Efi) {
        run_tool("mkfs.fat", {"-F32", path_argument(device)});
    } else {
        run_tool("mkfs.ext4", {"-L", label, path_argument(device)});
    }
}

std::vector<std::string> list_files_starting_with(const std::string& dir, const std::string& prefix) {
    try {
        std::vector<std::string> names = support::list_directory(dir);
        std::erase_if(names, [&](const std::string& name) { return !name.starts_with(prefix); });
        return names;
    } catch (const support::SystemError&) {
        return {};
    }
}

bool is_partition_name(std::string_view name, std::string_view disk) {
    const std::string prefix = fmt::format("{}{}", disk, support::is_digit(disk.back()) ? "p" : "");
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           std::ranges::all_of(name.substr(prefix.size()), support::is_digit);
}

} // namespace mirkelvm::os::linux
