/*
 * Converts SHA-256 digests to and from hexadecimal text, accepting only the spelling that
 * `to_string` writes.
 */
#include "core/sha256.h"

#include "support/encoding.h"
#include "support/error.h"

#include <algorithm>

namespace mirkel_core {

Sha256Digest Sha256Digest::from_str(std::string_view text) {
    Sha256Digest digest;
    const std::size_t digits = 2 * digest.bytes.size();
    if (text.size() != digits) {
        // Reports where the length goes wrong: 10 characters give 10, and 70 give 64.
        support::fail("invalid length at {}", std::min(text.size(), digits));
    }
    // Upper-case digits are refused here, so a digest has just one accepted text.
    if (const auto index = text.find_first_not_of(support::lower_hex_digits); index != std::string_view::npos) {
        support::fail("invalid symbol at {}", index);
    }
    std::ranges::copy(support::decode_hex(text), digest.bytes.begin());
    return digest;
}

std::string Sha256Digest::to_string() const {
    return support::encode_hex(bytes);
}

} // namespace mirkel_core
