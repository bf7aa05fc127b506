/*
 * Enters file digests into an IMA approval list after checking that the path is one the list can
 * hold.
 */
#include "core/ima/approval.h"

#include "core/path_error.h"
#include "support/utf8.h"

namespace mirkel_core {

void ImaApprovalList::add_file_hash(std::string_view path, const Sha256Digest& digest) {
    // Counted in bytes, not characters: 255 pass, and 256 are refused with that number in the
    // error.
    constexpr std::size_t longest_path = 255;

    if (!support::is_utf8(path)) {
        throw PathValidationError(PathValidationError::InvalidCharacters);
    }
    if (path.size() > longest_path) {
        throw PathValidationError(PathValidationError::PathTooLong, path.size());
    }
    // `boot_aggregate` is the one name allowed without a leading slash.
    if (path != boot_aggregate && !path.starts_with('/')) {
        throw PathValidationError(PathValidationError::IsNotAbsolutePath);
    }
    hashes.insert_or_assign(std::string(path), digest);
}

} // namespace mirkel_core
