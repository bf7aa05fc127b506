#pragma once

#include "support/bytes.h"

#include <string>
#include <string_view>

namespace mirkel_core {

/// An RSA public key of at most 4096 bits, held as its DER SubjectPublicKeyInfo.
class RsaPublicKey {
public:
    static RsaPublicKey from_der(support::Bytes der);
    static RsaPublicKey from_pem(std::string_view pem);

    /// The DER form in Base64.
    std::string to_string() const;

private:
    explicit RsaPublicKey(support::Bytes der) : der_(std::move(der)) {}

    support::Bytes der_;
};

} // namespace mirkel_core
