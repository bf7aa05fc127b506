/*
 * Converts Kalvo keys between their record text and their binary form: hexadecimal for HMAC keys,
 * Base64 of DER for RSA keys.
 */
#include "core/kalvo/key.h"

#include <algorithm>

namespace mirkel_core {

document::Value HmacKey::encode() const {
    return document::Value::of_string(support::encode_hex(bytes));
}

// `HmacKey` has no `decode` or `from_str` for the codec to find, so records name this reader
// explicitly.
HmacKey deserialize_hmac_key(const document::Value& value) {
    const support::Bytes bytes = support::decode_hex(value.as_string());
    HmacKey key;
    // Must precede the copy, which writes as many bytes as were decoded into a fixed array of 64.
    // Only 128 digits pass.
    if (bytes.size() != key.bytes.size()) {
        support::fail("hex string is not 64 bytes long");
    }
    std::ranges::copy(bytes, key.bytes.begin());
    return key;
}

RsaPublicKey deserialize_rsa_public_key(const document::Value& value) {
    return RsaPublicKey::from_der(document::decode<support::Bytes>(value));
}

} // namespace mirkel_core
