#include "commands/build/steps.h"

#include "document/yaml.h"
#include "engine/os/privileges.h"
#include "engine/toolchain.h"
#include "support/files.h"

namespace mirkelvm::build {
namespace {

using support::Logger;
using support::with_context;

class RaisedPrivileges {
public:
    explicit RaisedPrivileges(const Logger& logger) : logger_(logger) { os::linux::elevate_privileges(); }
    RaisedPrivileges(const RaisedPrivileges&) = delete;
    RaisedPrivileges& operator=(const RaisedPrivileges&) = delete;

    ~RaisedPrivileges() {
        try {
            os::linux::lower_privileges();
        } catch (const support::Error& error) {
            logger_.warn("Unable to lower privileges back to user: {}.", error);
        }
    }

private:
    Logger logger_;
};

Disk open_disk(const Logger& logger, const ConfigDisk& choice, std::vector<Partition> partitions, Scheme scheme) {
    if (const auto* raw = std::get_if<ConfigDisk::Raw>(&choice.value)) {
        logger.debug("creating a raw disk image file");
        const std::uint64_t size = mib_to_bytes(raw->size_mib);
        return Disk::from_memory_disk({raw->path, std::move(partitions), size, scheme == Scheme::None});
    }
    logger.debug("creating device disk");
    return Disk::from_disk_device(
        {std::get<ConfigDisk::Device>(choice.value).path, std::move(partitions), scheme == Scheme::None});
}

KalvoManifestGenerator make_kalvo_generator(const Logger& logger) {
    logger.debug("creating manifest generators");
    const std::string toolchain = with_context(get_toolchain_path, "Failed to get toolchain path: {}");
    return with_context([&] { return KalvoManifestGenerator(toolchain); },
                        "Failed to initialize KalvoManifestGenerator for toolchain {}: {}", toolchain);
}

} // namespace

void as_root(const Logger& logger, const std::function<void()>& build) {
    const RaisedPrivileges raised(logger);
    build();
}

Config read_config(const Logger& logger, const std::string& path, std::string_view parse_failure) {
    logger.debug("parsing config file {}", path);
    return support::parse_file(path, document::from_yaml<Config>, "Failed to open config file '{}': {}", parse_failure);
}

Disk make_disk(const Logger& logger, const Config& config, const Environments& env, std::vector<Partition> partitions,
               Scheme scheme) {
    const ConfigDisk* choice = config.get_disk(env);
    if (choice == nullptr) {
        support::fail("No disk configuration found");
    }
    Disk disk = open_disk(logger, *choice, std::move(partitions), scheme);
    disk.partition();
    return disk;
}

Disk make_single_disk(const Logger& logger, const Config& config, const Environments& env, std::string label,
                      std::string mount_point) {
    logger.debug("creating the memory disk specification");
    logger.debug("creating the partition specifications");
    std::vector<Partition> partitions;
    partitions.emplace_back(std::move(label), std::move(mount_point), PartitionType::Ext4);
    return make_disk(logger, config, env, std::move(partitions), Scheme::None);
}

Generators::Generators(const Logger& logger) : kalvo(make_kalvo_generator(logger)) {}

} // namespace mirkelvm::build
