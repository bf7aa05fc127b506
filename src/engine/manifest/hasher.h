#pragma once

#include "core/sha256.h"
#include "support/descriptor.h"
#include "support/owned.h"

#include <cstdint>
#include <span>
#include <string_view>

#include <openssl/evp.h>

namespace mirkelvm {

struct ByteRange {
    std::uint64_t offset;
    std::uint64_t length;
};

/// A SHA-256 computation that is fed piece by piece.
class Sha256 {
public:
    Sha256();

    void update(std::string_view piece);

    /// The digest of all the pieces. Nothing may be fed after.
    mirkel_core::Sha256Digest finish();

private:
    support::Owned<EVP_MD_CTX, EVP_MD_CTX_free> context_;
};

/// One SHA-256 digest over these ranges of a file, in their order.
mirkel_core::Sha256Digest hash_ranges(const support::Descriptor& file, std::span<const ByteRange> ranges);

} // namespace mirkelvm
