#pragma once

// The ways in which a file of the image gets its content. Each gives the new file, of mode 0600, open for writing.

#include "core/sha256.h"
#include "engine/tree/rooted_tree.h"
#include "engine/tree/source_file.h"
#include "template/template.h"

namespace mirkelvm {

struct WrittenFile {
    support::Descriptor file;
    /// Of the bytes as they were written.
    mirkel_core::Sha256Digest digest;
};

/// Copies or downloads the source, in place of a file or link at `path`.
WrittenFile write_plain(const SourceFile& source, const RootedTree& root, const std::string& path);

/// Renders the source. Nothing may be at `path`.
WrittenFile write_rendered(const SourceFile& source, const RootedTree& root, const std::string& path,
                           const templating::Context& context);

} // namespace mirkelvm
