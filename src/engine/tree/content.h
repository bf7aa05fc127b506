#pragma once

// The ways in which a file of the image gets its content. Each gives the new file, open and of mode 0600.

#include "engine/tree/rooted_tree.h"
#include "engine/tree/source_file.h"
#include "template/template.h"

namespace mirkelvm {

/// Copies or downloads the source, in place of a file or link at `path`.
support::Descriptor write_plain(const SourceFile& source, const RootedTree& root, const std::string& path);

/// Renders the source. Nothing may be at `path`.
support::Descriptor write_rendered(const SourceFile& source, const RootedTree& root, const std::string& path,
                                   const templating::Context& context);

} // namespace mirkelvm
