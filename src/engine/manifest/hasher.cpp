#include "engine/manifest/hasher.h"

#include "support/error.h"
#include "support/owned.h"

#include <openssl/evp.h>

namespace mirkelvm {
namespace {

void require(bool succeeded) {
    if (!succeeded) {
        support::fail("SHA-256 cannot be computed");
    }
}

} // namespace

mirkel_core::Sha256Digest hash_ranges(const support::Descriptor& file, std::span<const ByteRange> ranges) {
    const support::Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    require(context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1);
    for (const auto& [offset, length] : ranges) {
        file.stream_range_to(offset, length, [&](std::string_view piece) {
            require(EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1);
        });
    }
    mirkel_core::Sha256Digest digest;
    require(EVP_DigestFinal_ex(context.get(), digest.bytes.data(), nullptr) == 1);
    return digest;
}

} // namespace mirkelvm
