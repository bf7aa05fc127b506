#include "engine/os/file_system.h"

#include "engine/os/log.h"

namespace mirkelvm::os::linux {

void mount(const PartitionType& type, const std::string& device, const std::string& dir) {
    logger.debug("mounting partition");
    if (!type.is_supported()) {
        throw MountError(MountError::PartitionTypeNotSupported, type);
    }
    try {
        execute("mount", {"-t", std::string(type.mount_word), path_argument(device), dir});
    } catch (const CommandError& error) {
        throw MountError(MountError::ExecutionError, error);
    }
}

void unmount(const std::string& dir) {
    logger.debug("unmounting directory {}", dir);
    execute("umount", {dir});
}

} // namespace mirkelvm::os::linux
