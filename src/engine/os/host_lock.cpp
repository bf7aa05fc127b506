#include "engine/os/host_lock.h"

#include "support/error.h"
#include "support/interrupt.h"

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>

namespace mirkelvm::os::linux {

HostLock::HostLock(const std::string& path)
    : file_(support::with_context([&] { return support::Descriptor::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600); },
                                  "unable to open the lock {}: {}", path)) {
    // A blocking flock would miss a signal that came just before it, so the wait is one of pauses, which a signal ends.
    constexpr std::chrono::milliseconds pause(20);
    while (::flock(file_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            throw support::SystemError(errno);
        }
        support::wait_for(pause);
    }
}

} // namespace mirkelvm::os::linux
