#pragma once

#include <chrono>
#include <string>

namespace mirkelvm::os::linux {

/// A connection takes a fraction of a second, and a second or two on a loaded host. One that has not completed after
/// ten never will, and interrupts wait for it, since a connection cut short could leave a device that nobody owns.
inline constexpr std::chrono::seconds connection_time_limit(10);

/// Connects the network block device to the image file through a `qemu-nbd` server of its own. Throws
/// `CommandError`, also for a connection that takes longer than `connection_time_limit`. After a failure the server is
/// not left running, and the device is left as it was.
void connect_nbd(const std::string& device, const std::string& path);

} // namespace mirkelvm::os::linux
