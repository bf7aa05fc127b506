#include "support/descriptor.h"

#include "support/error.h"
#include "support/interrupt.h"
#include "support/owned.h"
#include "support/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace support {
namespace {

using Buffer = std::array<char, std::size_t{128} << 10>;

/// Waits until `fd` is ready for `events`, or until `signals` is readable or `timeout_ms` is over. True if `fd` is
/// ready or has failed, and also if `poll` failed: the read or write that follows then tells why.
bool poll_with(int fd, short events, int signals, int timeout_ms) noexcept {
    std::array<pollfd, 2> waits{{{fd, events, 0}, {signals, POLLIN, 0}}};
    return ::poll(waits.data(), waits.size(), timeout_ms) < 0 ? errno != EINTR : waits[0].revents != 0;
}

/// Waits until `fd` is ready for `events`. Throws `Interrupted`, also after an `EINTR`.
void await_ready(int fd, short events) {
    do {
        throw_if_interrupted();
    } while (!poll_with(fd, events, interrupt_descriptor(), -1));
}

/// How much one write may take once `poll` has found `fd` writable, and not wait. A pipe that blocks and has room
/// takes `PIPE_BUF` bytes whole, but might take more only in part and then wait for its reader.
std::size_t taken_at_once(int fd) noexcept {
    struct stat status{};
    const int flags = ::fcntl(fd, F_GETFL);
    const bool never_waits = (flags >= 0 && (flags & O_NONBLOCK) != 0) ||
                             (::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)));
    return never_waits ? SIZE_MAX : PIPE_BUF;
}

/// Writes what `fd` takes of `data` at once, and drops that from `data`. Gives 0, `EAGAIN` if `fd` took nothing, or
/// the error of the write.
int write_some(int fd, std::string_view& data, std::size_t at_once) noexcept {
    const ssize_t count = ::write(fd, data.data(), std::min(data.size(), at_once));
    if (count < 0) {
        return errno == EINTR ? EAGAIN : errno;
    }
    data.remove_prefix(count);
    return count > 0 ? 0 : EAGAIN;
}

} // namespace

Descriptor::Descriptor(int result) : fd_(check(result)) {}

Descriptor Descriptor::open(const std::string& path, int flags, mode_t mode) {
    return Descriptor(::open(c_string(path), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    Descriptor taken(std::move(other));
    std::swap(fd_, taken.fd_);
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

struct stat Descriptor::status() const {
    struct stat result{};
    check(::fstat(fd_, &result));
    return result;
}

void Descriptor::close() {
    check(::close(std::exchange(fd_, -1)));
}

void Descriptor::write_all(std::string_view data) const {
    support::write_all(fd_, data);
}

void Descriptor::stream_to(const Sink& sink) const {
    Buffer buffer;
    while (const std::size_t count = read_some(fd_, buffer)) {
        sink({buffer.data(), count});
    }
}

void Descriptor::stream_range_to(std::uint64_t offset, std::uint64_t length, const Sink& sink) const {
    Buffer buffer;
    while (length > 0) {
        const std::size_t wanted = std::min(length, buffer.size());
        const std::size_t count =
            check(TEMP_FAILURE_RETRY(::pread(fd_, buffer.data(), wanted, static_cast<off_t>(offset))));
        if (count == 0) {
            fail("unexpected end of file");
        }
        sink({buffer.data(), count});
        throw_if_interrupted();
        offset += count;
        length -= count;
    }
}

std::string Descriptor::read_all() const {
    std::string content;
    stream_to([&](std::string_view piece) {
        if (content.size() + piece.size() > largest_document) {
            throw SystemError(EFBIG);
        }
        content += piece;
    });
    return content;
}

std::vector<std::string> Descriptor::list() const {
    // The stream takes over the descriptor that it is given, so it gets one of its own.
    Descriptor own(::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Owned<DIR, ::closedir> stream(::fdopendir(own.fd_));
    if (!stream) {
        throw SystemError(errno);
    }
    own.fd_ = -1;

    std::vector<std::string> names;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr && errno != 0) {
            throw SystemError(errno);
        }
        if (entry == nullptr) {
            return names;
        }
        if (const std::string_view name = entry->d_name; name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

int poll_until(std::span<pollfd> waits, std::optional<std::chrono::steady_clock::time_point> deadline) noexcept {
    const auto milliseconds_left = [&] {
        if (!deadline) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
    };
    return TEMP_FAILURE_RETRY(::poll(waits.data(), waits.size(), milliseconds_left()));
}

std::size_t read_some(int fd, std::span<char> buffer) {
    while (true) {
        await_ready(fd, POLLIN);
        if (const ssize_t count = ::read(fd, buffer.data(), buffer.size()); count >= 0) {
            return count;
        }
        if (errno != EAGAIN && errno != EINTR) {
            throw SystemError(errno);
        }
    }
}

void write_all(int fd, std::string_view data) {
    const std::size_t at_once = taken_at_once(fd);
    while (!data.empty()) {
        await_ready(fd, POLLOUT);
        if (const int error = write_some(fd, data, at_once); error != 0 && error != EAGAIN) {
            throw SystemError(error);
        }
    }
}

void write_unless_interrupted(int fd, std::string_view data) noexcept {
    const std::size_t at_once = taken_at_once(fd);
    while (!data.empty()) {
        const bool stopping = interruption() != 0;
        const bool ready = poll_with(fd, POLLOUT, stopping ? -1 : signal_descriptor(), stopping ? 0 : -1);
        const int error = ready ? write_some(fd, data, at_once) : EAGAIN;
        if ((error == EAGAIN && stopping) || (error != 0 && error != EAGAIN)) {
            return; // a log line that cannot be written has nowhere else to go
        }
    }
}

} // namespace support
