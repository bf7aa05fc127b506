#pragma once

#include "engine/disk/disk.h"
#include "support/log.h"
#include "support/temporary.h"

#include <optional>
#include <string>

namespace mirkelvm::build {

/// The temporary directory of a build and the disk that is mounted in it. Whichever came first, and however the
/// build ends, the disk is released before the directory is removed.
class Workspace {
public:
    /// Gives the path of the new directory.
    std::string make_directory() { return directory_.emplace().path(); }
    Disk& adopt(Disk disk) { return disk_.emplace(std::move(disk)); }

    /// Unmounts and releases everything, reporting what the destructor would only warn of. A root partition with
    /// others beneath it must have been unmounted before.
    void release();

private:
    std::optional<support::TemporaryDirectory> directory_;
    std::optional<Disk> disk_;
};

/// Makes the directory below `root` on which a disk's only partition is to be mounted.
void make_mount_point(const support::Logger& logger, const std::string& root, std::string_view mount_point);

} // namespace mirkelvm::build
