#include "engine/manifest/hasher.h"

#include "support/error.h"

#include <openssl/evp.h>

namespace mirkelvm {
namespace {

void require(bool succeeded) {
    if (!succeeded) {
        support::fail("SHA-256 cannot be computed");
    }
}

} // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    require(context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1);
}

void Sha256::update(std::string_view piece) {
    require(EVP_DigestUpdate(context_.get(), piece.data(), piece.size()) == 1);
}

mirkel_core::Sha256Digest Sha256::finish() {
    mirkel_core::Sha256Digest digest;
    require(EVP_DigestFinal_ex(context_.get(), digest.bytes.data(), nullptr) == 1);
    return digest;
}

mirkel_core::Sha256Digest hash_ranges(const support::Descriptor& file, std::span<const ByteRange> ranges) {
    Sha256 sha;
    for (const auto& [offset, length] : ranges) {
        file.stream_range_to(offset, length, [&](std::string_view piece) { sha.update(piece); });
    }
    return sha.finish();
}

} // namespace mirkelvm
