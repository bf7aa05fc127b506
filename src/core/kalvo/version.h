/*
 * Describes the Kalvo part of an image version: an optional vDSO and the approval list.
 */
#pragma once

#include "core/kalvo/approval.h"
#include "document/tagged.h"
#include "support/bytes.h"

#include <optional>
#include <variant>

namespace mirkel_core {

/// The code that the image's kernel maps into every process.
struct Vdso {
    struct Bytes {
        // Needs the `support::` prefix, because plain `Bytes` means the enclosing struct here.
        support::Bytes bytes;

        static auto describe() {
            return document::record("variant Vdso::Bytes", document::required("bytes", &Bytes::bytes));
        }
    };

    // The labels in `describe()` follow the order of these alternatives, so a new one needs its
    // label there.
    std::variant<Bytes> value;

    static auto describe() { return document::tagged("Vdso", "vdso_type", &Vdso::value, {"Bytes"}); }
};

struct KalvoImageVersionData {
    std::optional<Vdso> vdso;
    KalvoApprovalList approval_list;

    static auto describe() {
        using namespace document;
        // The approval list gets no key name of its own here, unlike in `KalvoData`.
        return record("KalvoImageVersionData", optional("vdso", &KalvoImageVersionData::vdso),
                      flattened(&KalvoImageVersionData::approval_list))
            .without_array_form();
    }
};

} // namespace mirkel_core
