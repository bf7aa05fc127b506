#include "core/kalvo/approval.h"

#include "core/kalvo/error.h"
#include "support/utf8.h"

namespace mirkel_core {

document::Value KalvoApprovalList::Executable::encode() const {
    if (!support::is_utf8(path)) {
        support::fail("path contains invalid UTF-8 characters");
    }
    return document::Value::of_string(path);
}

void KalvoApprovalList::add_file_hash(const ObjectType& object_type, const Sha256Digest& digest) {
    if (object_type.kind == ObjectType::Kind::Path) {
        if (!support::is_utf8(object_type.path)) {
            throw KalvoError(KalvoError::InvalidCharacters);
        }
        if (!object_type.path.starts_with('/')) {
            throw KalvoError(KalvoError::InvalidPath, object_type.path);
        }
    }
    hashes.insert_or_assign(object_type, digest);
}

} // namespace mirkel_core
