#include "engine/manifest/ima.h"

#include "core/ima/error.h"
#include "support/log.h"

#include <linux/hash_info.h>

#include <algorithm>

namespace mirkelvm {
namespace {

constexpr support::Logger logger("mirkelvm::manifest::ima");

/// The kernel's IMA_XATTR_DIGEST_NG: a digest after a byte that names its algorithm.
constexpr std::uint8_t digest_with_algorithm = 0x04;

} // namespace

void ImaManifestGenerator::process_file(const File& /*file*/, const std::string& path_in_image, const Target& target) {
    logger.debug("Processing file: {}", path_in_image);
    // FAT has no extended attributes, and the firmware reads these files, not the kernel.
    if (support::path_starts_with(path_in_image, "/boot/efi")) {
        return;
    }

    const mirkel_core::Sha256Digest& digest = target.content_digest;
    approval_list.add_file_hash(path_in_image, digest);

    std::array<std::uint8_t, 2 + sizeof digest.bytes> attribute{digest_with_algorithm, HASH_ALGO_SHA256};
    std::ranges::copy(digest.bytes, attribute.begin() + 2);
    os::linux::set_extattr(target, "security.ima", attribute);
}

void ImaManifestGenerator::add_boot_aggregate_for_no_tpm() {
    try {
        approval_list.add_file_hash(mirkel_core::boot_aggregate, {});
    } catch (const mirkel_core::PathValidationError& error) {
        throw mma::ImaError(mma::ImaError::InvalidPath, error);
    }
}

} // namespace mirkelvm
