#include "commands/toolchain/gzip_reader.h"

#include "support/error.h"
#include "support/interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace mirkelvm {
namespace {

// Accepts the gzip format alone, with the largest window.
constexpr int gzip_window_bits = 16 + MAX_WBITS;

} // namespace

GzipReader::GzipReader(const std::string& path) : file_(support::Descriptor::open(path, O_RDONLY)) {
    if (inflateInit2(&stream_, gzip_window_bits) != Z_OK) {
        throw std::bad_alloc();
    }
}

GzipReader::~GzipReader() {
    inflateEnd(&stream_);
}

std::size_t GzipReader::read(std::span<char> buffer) {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream_.avail_out = static_cast<uInt>(buffer.size());
    while (stream_.avail_out == buffer.size()) {
        // A member may inflate to any size, and padding may be long: each turn is short, and looks for a signal.
        support::throw_if_interrupted();
        if (!has_input()) {
            break;
        }
        if (place_ == Place::Padding || (place_ == Place::BetweenMembers && has_member_ && *stream_.next_in == 0)) {
            skip_padding();
            continue;
        }
        place_ = Place::InMember;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            inflateReset(&stream_);
            place_ = Place::BetweenMembers;
            has_member_ = true;
        } else if (result != Z_OK) {
            support::fail("{}", stream_.msg != nullptr ? stream_.msg : zError(result));
        }
    }
    return buffer.size() - stream_.avail_out;
}

bool GzipReader::has_input() {
    if (stream_.avail_in != 0) {
        return true;
    }
    const auto count = support::check(TEMP_FAILURE_RETRY(::read(file_.get(), input_.data(), input_.size())));
    if (count == 0) {
        if (place_ == Place::InMember || !has_member_) {
            support::fail("unexpected end of file");
        }
        return false;
    }
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(count);
    return true;
}

void GzipReader::skip_padding() {
    const std::span<const Bytef> input(stream_.next_in, stream_.avail_in);
    if (std::ranges::any_of(input, [](Bytef byte) { return byte != 0; })) {
        support::fail("a byte other than zero in the padding after the last member");
    }
    place_ = Place::Padding;
    stream_.next_in += input.size();
    stream_.avail_in = 0;
}

void GzipReader::finish() {
    std::array<char, std::size_t{32} << 10> rest;
    while (read(rest) != 0) {
    }
}

} // namespace mirkelvm
