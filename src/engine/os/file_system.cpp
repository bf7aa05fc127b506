#include "engine/os/file_system.h"

#include "engine/os/log.h"
#include "support/interrupt.h"

namespace mirkelvm::os::linux {

void mount(const PartitionType& type, const std::string& device, const std::string& dir) {
    logger.debug("mounting partition");
    if (!type.is_supported()) {
        throw MountError(MountError::PartitionTypeNotSupported, type);
    }
    // Cut short, `mount` could leave behind a mount that nobody knows of.
    const support::DeferredInterrupts to_the_end;
    try {
        execute("mount", {"-t", std::string(type.mount_word), path_argument(device), dir});
    } catch (const CommandError& error) {
        throw MountError(MountError::ExecutionError, error);
    }
}

void unmount(const std::string& dir) {
    logger.debug("unmounting directory {}", dir);
    const support::DeferredInterrupts to_the_end;
    execute("umount", {dir});
}

} // namespace mirkelvm::os::linux
