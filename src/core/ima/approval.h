#pragma once

#include "core/sha256.h"
#include "document/record.h"
#include "support/path.h"

#include <map>
#include <string>

namespace mirkel_core {

/// The one entry of a measurement list that is not a file.
inline constexpr std::string_view boot_aggregate = "boot_aggregate";

/// The files that an image or a deployment may hold, each with the digest of its content.
struct ImaApprovalList {
    std::map<std::string, Sha256Digest, support::PathOrder> hashes;

    /// Enters or replaces a digest. Throws `PathValidationError`.
    void add_file_hash(std::string_view path, const Sha256Digest& digest);

    static auto describe() {
        return document::record("ImaApprovalList", document::required("hashes", &ImaApprovalList::hashes));
    }
};

struct ImaData {
    ImaApprovalList approval_list;

    static auto describe() {
        return document::record("ImaData", document::required("approval_list", &ImaData::approval_list));
    }
};

} // namespace mirkel_core
