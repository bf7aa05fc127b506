#pragma once

#include "core/file_hash.h"
#include "document/record.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mirkel_core {

/// The code that an image or a deployment may run: for each executable, the digest of its executable segments.
struct KalvoApprovalList {
    /// A path that is carried along as it was read.
    struct Executable {
        std::string path;

        static Executable decode(const document::Value& value) { return {document::read_path(value)}; }
        document::Value encode() const;
    };

    std::map<ObjectType, Sha256Digest> hashes;
    std::vector<Executable> mmap_capable_executables;

    /// Enters or replaces a digest. Throws `KalvoError`.
    void add_file_hash(const ObjectType& object_type, const Sha256Digest& digest);

    /// Approves nothing more of the file at `path`.
    void remove_file(std::string_view path);

    static auto describe() {
        using namespace document;
        return record("KalvoApprovalList", required("hashes", &KalvoApprovalList::hashes),
                      defaulted("mmap_capable_executables", &KalvoApprovalList::mmap_capable_executables));
    }
};

} // namespace mirkel_core
