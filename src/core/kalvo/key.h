#pragma once

#include "core/kalvo/rsa.h"
#include "document/tagged.h"

#include <array>
#include <variant>

namespace mirkel_core {

struct HmacKey {
    std::array<std::uint8_t, 64> bytes{};

    /// Only records are written with this. The key has no display text, so it cannot slip into a message.
    document::Value encode() const;
};

HmacKey deserialize_hmac_key(const document::Value& value);
RsaPublicKey deserialize_rsa_public_key(const document::Value& value);

/// The key with which an appraiser verifies Kalvo measurements.
struct KalvoKey {
    struct HMAC {
        HmacKey key;

        static auto describe() {
            using namespace document;
            return record("variant KalvoKey::HMAC", required<deserialize_hmac_key>("key", &HMAC::key));
        }
    };

    struct RSA {
        RsaPublicKey public_key;

        static auto describe() {
            using namespace document;
            return record("variant KalvoKey::RSA",
                          required<deserialize_rsa_public_key>("public_key", &RSA::public_key));
        }
    };

    std::variant<HMAC, RSA> value;

    static auto describe() { return document::tagged("KalvoKey", "key_type", &KalvoKey::value, {"HMAC", "RSA"}); }
};

} // namespace mirkel_core
