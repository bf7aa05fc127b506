#pragma once

#include "support/bytes.h"

#include <sys/stat.h>

#include <cstdint>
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

    /// Opens a path of the host. Like every descriptor here, it is not handed on to child processes.
    static Descriptor open(const std::string& path, int flags, mode_t mode = 0);

    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return fd_; }
    struct stat status() const;

    /// Closes now, to learn of a write error that the file system has put off.
    void close();

    void write_all(std::string_view data) const;

    /// Passes everything from the current offset to the end through a fixed buffer.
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

/// Writes to a descriptor that somebody else owns.
void write_all(int fd, std::string_view data);

} // namespace support
