/*
 * Groups the keys and the approval list of one appraisal and maps them to the members of a record.
 */
#pragma once

#include "core/kalvo/approval.h"
#include "core/kalvo/key.h"

#include <optional>

namespace mirkel_core {

/// What the Kalvo appraisal of one deployment needs.
struct KalvoData {
    // The HMAC case of `verification_key` can hold an HMAC key too; nothing here ties the two
    // together.
    std::optional<HmacKey> hmac_key;
    std::optional<KalvoKey> verification_key;
    KalvoApprovalList approval_list;

    static auto describe() {
        using namespace document;
        return record("KalvoData", defaulted<deserialize_hmac_key>("hmac_key", &KalvoData::hmac_key),
                      optional("verification_key", &KalvoData::verification_key),
                      required("approval_list", &KalvoData::approval_list));
    }
};

} // namespace mirkel_core
