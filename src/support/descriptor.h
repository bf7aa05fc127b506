#pragma once

#include "support/bytes.h"

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

/// The one owner of a file descriptor.
class Descriptor {
public:
    Descriptor() = default;

    /// Takes the result of a call that opens something, and throws its error if it failed.
    explicit Descriptor(int result);

    /// Opens a path of the host, without waiting: a FIFO would hold the open until its other end came. Like every
    /// descriptor here, it is not handed on to child processes.
    static Descriptor open(const std::string& path, int flags, mode_t mode = 0);

    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return fd_; }
    struct stat status() const;

    /// Closes now, to learn of a write error that the file system has put off.
    void close();

    void write_all(std::string_view data) const;

    /// Passes everything from the current offset to the end through a fixed buffer. A pipe or a FIFO is read as its
    /// writer sends.
    void stream_to(const Sink& sink) const;

    /// Passes `length` bytes from `offset` through a fixed buffer, and fails if the file ends before. Both stop with
    /// `Interrupted` when a signal asks to.
    void stream_range_to(std::uint64_t offset, std::uint64_t length, const Sink& sink) const;

    /// Everything up to the end, for documents. Refuses a size that no document has, so that a device cannot
    /// exhaust the memory.
    std::string read_all() const;

    /// The names in a directory, but "." and "..", in the order of the file system.
    std::vector<std::string> list() const;

private:
    int fd_ = -1;
};

// Reads and writes wait in `poll`, together with the interrupt pipe, and never in the call itself: a blocked call
// would outlast a signal. So a FIFO without a writer, or a pipe that nobody reads, ends with `Interrupted`.

/// Up to `buffer.size()` bytes, as soon as there are any; 0 at the end.
std::size_t read_some(int fd, std::span<char> buffer);

/// `poll` until a deadline, or without end. A signal does not begin the wait anew: it goes on for the time that is
/// left. Gives what `poll` gives.
int poll_until(std::span<pollfd> waits, std::optional<std::chrono::steady_clock::time_point> deadline) noexcept;

/// Writes everything, also to a descriptor that somebody else owns and that may block, such as standard output.
void write_all(int fd, std::string_view data);

/// For the log and the last words of the program: like `write_all`, but it never throws, and once a signal has
/// come, deferred or not, it writes only what the descriptor takes at once and drops the rest. So nothing waits for
/// a reader while the work stops.
void write_unless_interrupted(int fd, std::string_view data) noexcept;

} // namespace support
