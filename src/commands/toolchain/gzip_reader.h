#pragma once

#include "support/descriptor.h"

#include <zlib.h>

#include <array>
#include <span>
#include <string>

namespace mirkelvm {

/// The content of a gzip file, member after member, each checked against the length and CRC-32 of its trailer.
///
/// The check of a member comes only at its end, so what was read before a failure may be damaged: it is of use once
/// `finish` has succeeded. Zero bytes after the last member are padding, as tape and block devices leave it; any other
/// byte there is an error. A signal ends any read with `Interrupted`.
class GzipReader {
public:
    explicit GzipReader(const std::string& path);
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;
    ~GzipReader();

    /// Fills the start of `buffer`, and gives how much. Zero only at the end of the file, after the last member.
    std::size_t read(std::span<char> buffer);

    /// Reads the rest, so that every member has been checked.
    void finish();

private:
    enum class Place { BetweenMembers, InMember, Padding };

    /// Reads more of the file once the input is used up. False at the end of the file, which must follow a member.
    bool has_input();
    /// Passes over the bytes of the input, which must all be zero.
    void skip_padding();

    support::Descriptor file_;
    z_stream stream_{};
    std::array<Bytef, std::size_t{32} << 10> input_;
    Place place_ = Place::BetweenMembers;
    bool has_member_ = false;
};

} // namespace mirkelvm
