#pragma once

#include "support/descriptor.h"

#include <string>

namespace mirkelvm::os::linux {

/// A lock that every process of the host sees: an `flock` on a file that only root may open. It is released when it
/// goes, and by the kernel if the process dies.
class HostLock {
public:
    /// Waits while another process holds it. Throws `Interrupted`, as every wait does.
    explicit HostLock(const std::string& path);

private:
    support::Descriptor file_;
};

} // namespace mirkelvm::os::linux
