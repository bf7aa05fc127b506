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

namespace support {
namespace {

using Buffer = std::array<char, std::size_t{128} << 10>;

} // namespace

Descriptor::Descriptor(int result) : fd_(check(result)) {}

Descriptor Descriptor::open(const std::string& path, int flags, mode_t mode) {
    return Descriptor(::open(c_string(path), flags | O_CLOEXEC | O_NOCTTY, mode));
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
    struct stat result {};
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
    while (const std::size_t count = check(TEMP_FAILURE_RETRY(::read(fd_, buffer.data(), buffer.size())))) {
        sink({buffer.data(), count});
        throw_if_interrupted();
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

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const std::size_t count = check(TEMP_FAILURE_RETRY(::write(fd, data.data(), data.size())));
        if (count == 0) {
            fail("failed to write whole buffer");
        }
        data.remove_prefix(count);
    }
}

} // namespace support
