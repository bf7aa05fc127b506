/*
 * Turns a written document value into a URL or a local path, and opens the local kind, either
 * directly or confined to its tree.
 */
#include "engine/tree/source_file.h"

#include "support/files.h"
#include "support/path.h"

#include <fcntl.h>

namespace mirkelvm {

SourceFile SourceFile::decode(const document::Value& written) {
    if (written.kind != document::Value::Kind::String) {
        written.refuse("data did not match any variant of untagged enum SourceFile");
    }
    if (auto url = http::Url::parse(written.text)) {
        return {std::move(*url)};
    }
    return {written.text};
}

SourceFile SourceFile::within(const std::string& tree, std::string_view path) {
    return {support::join_path(tree, path), tree};
}

support::Descriptor SourceFile::open(int flags) const {
    // Throws `std::bad_variant_access` for a URL, so callers must know that the source is local.
    const std::string& path = std::get<std::string>(value);
    if (tree.empty()) {
        return support::Descriptor::open(path, flags);
    }
    // With the tree "/t" and the path "/t//bin/ld", the search starts at 2 and stops at 4, which
    // leaves "bin/ld". A path equal to its tree yields npos, which `std::min` turns into an empty
    // rest.
    const std::size_t below = path.find_first_not_of('/', tree.size());
    return support::open_within(tree, path.substr(std::min(below, path.size())), flags);
}

support::Descriptor SourceFile::open_regular() const {
    support::Descriptor file = open(O_RDONLY);
    if (!S_ISREG(file.status().st_mode)) {
        support::fail("the source path is neither a regular file nor a symlink to a regular file");
    }
    return file;
}

std::string SourceFile::debug() const {
    return support::debug_tuple(url() != nullptr ? "Url" : "Local", {support::quote(to_string())});
}

} // namespace mirkelvm
