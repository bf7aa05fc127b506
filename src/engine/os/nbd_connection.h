#pragma once

#include <chrono>
#include <string>

namespace mirkelvm::os::linux {

/// A connection takes under a second, even in an emulator with four builds at once. One that has not completed after
/// ten seconds is taken to hang.
inline constexpr std::chrono::seconds connection_time_limit(10);

/// Connects the network block device to the image file through a `qemu-nbd` server of its own. Throws
/// `CommandError`, also for a connection that takes longer than `connection_time_limit`, and `Interrupted` at once when
/// a signal comes. After a failure or a signal the server is not left running, and the device is left as it was.
void connect_nbd(const std::string& device, const std::string& path);

} // namespace mirkelvm::os::linux
