#include "engine/os/nbd_connection.h"

#include "engine/os/command.h"
#include "engine/os/log.h"
#include "support/descriptor.h"
#include "support/files.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>

namespace mirkelvm::os::linux {
namespace {

/// Where a server's socket and pid file are made, in a new directory that only root may enter.
constexpr const char* server_files_location = "/run";

/// The process that holds a lock on the file, as `qemu-nbd` does on its pid file while it runs.
std::optional<pid_t> lock_holder(const support::Descriptor& file) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    support::check(::fcntl(file.get(), F_GETLK, &lock));
    return lock.l_type == F_UNLCK ? std::nullopt : std::optional(lock.l_pid);
}

/// Kills the server of a failed connection if it still runs: one whose connection hangs ignores SIGTERM. The server
/// has left the process group of `qemu-nbd`, so only its pid file tells which process it is.
void end_server(support::TemporaryDirectory& server_files) {
    const std::string pid_file = server_files.path() + "/pid";
    std::optional<support::Descriptor> file;
    if (support::exists(pid_file)) {
        file = support::Descriptor::open(pid_file, O_RDONLY | O_NOFOLLOW);
    }
    // A server that has not made its pid file yet now fails to, and ends.
    server_files.remove();
    const std::optional<pid_t> server = file ? lock_holder(*file) : std::nullopt;
    if (!server) {
        return;
    }
    const auto pidfd = static_cast<int>(::syscall(SYS_pidfd_open, *server, 0)); // no wrapper for C++ yet
    if (pidfd < 0 && errno == ESRCH) {
        return;
    }
    const support::Descriptor process(pidfd);
    // The number may have passed to another process in between; the server holds the lock while it lives.
    if (lock_holder(*file) != server) {
        return;
    }
    support::check(::syscall(SYS_pidfd_send_signal, process.get(), SIGKILL, nullptr, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pollfd ended{process.get(), POLLIN, 0};
    if (support::check(support::poll_until({&ended, 1}, deadline)) == 0) {
        support::fail("process {} does not end", *server);
    }
}

} // namespace

void connect_nbd(const std::string& device, const std::string& path) {
    // By default the socket of a server is named after its device, so that two servers started for one device at
    // once can each take the other's client: one device then shows the other's file, and the other connection hangs.
    support::TemporaryDirectory server_files(server_files_location);
    try {
        run_program("qemu-nbd",
                    {"--connect", device, "-f", "raw", "--socket", server_files.path() + "/socket", "--pid-file",
                     server_files.path() + "/pid", path_argument(path)},
                    std::nullopt, connection_time_limit);
    } catch (const support::Error&) {
        try {
            end_server(server_files);
        } catch (const support::Error& error) {
            logger.warn("unable to end the server of {}: {}", device, error);
        }
        throw;
    }
}

} // namespace mirkelvm::os::linux
