#pragma once

#include "core/sha256.h"
#include "support/descriptor.h"

#include <cstdint>
#include <span>

namespace mirkelvm {

struct ByteRange {
    std::uint64_t offset;
    std::uint64_t length;
};

/// One SHA-256 digest over these ranges of a file, in their order.
mirkel_core::Sha256Digest hash_ranges(const support::Descriptor& file, std::span<const ByteRange> ranges);

} // namespace mirkelvm
