#include "commands/build/workspace.h"

#include "support/files.h"
#include "support/path.h"

#include <algorithm>

namespace mirkelvm::build {

void Workspace::release() {
    if (disk_) {
        disk_->flush();
        std::ranges::for_each(disk_->partitions(), &Partition::unmount);
        disk_.reset();
    }
    if (directory_) {
        directory_->remove();
    }
}

void make_mount_point(const support::Logger& logger, const std::string& root, std::string_view mount_point) {
    const std::string path = support::join_path(root, mount_point);
    logger.debug("creating {} at {}", mount_point, path);
    support::make_directory(path);
}

} // namespace mirkelvm::build
