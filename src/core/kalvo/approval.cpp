/*
 * Maintains the Kalvo approval list: adds digests for files and memory regions, and removes a file
 * from both the digests and the list of executables.
 */
#include "core/kalvo/approval.h"

#include "core/kalvo/error.h"
#include "support/path.h"
#include "support/utf8.h"

namespace mirkel_core {

document::Value KalvoApprovalList::Executable::encode() const {
    // Fails instead of replacing bad bytes, which would write the name of a different file.
    if (!support::is_utf8(path)) {
        support::fail("path contains invalid UTF-8 characters");
    }
    return document::Value::of_string(path);
}

void KalvoApprovalList::add_file_hash(const ObjectType& object_type, const Sha256Digest& digest) {
    // Regions have no path, so the path rules apply to files only.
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

void KalvoApprovalList::remove_file(std::string_view path) {
    hashes.erase(ObjectType{ObjectType::Kind::Path, std::string(path)});
    // Both members must be cleared, or the path would remain listed as an executable. A path that
    // is absent changes nothing.
    std::erase_if(mmap_capable_executables,
                  [&](const Executable& each) { return std::is_eq(support::compare_paths(each.path, path)); });
}

} // namespace mirkel_core
