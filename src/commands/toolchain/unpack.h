#pragma once

#include "engine/tree/rooted_tree.h"

#include <string>

namespace mirkelvm {

/// Unpacks the directory `top` of a gzip-compressed tar archive into `destination`, and tells whether the archive has
/// it. Entries outside it are passed over.
///
/// Permission bits and the times of files are kept. Owners, attributes and the set-ID and sticky bits are not. An entry
/// that would leave the destination is an error, and so is a link that leads out of it: one that is absolute, climbs
/// above it, or does so through another link. What is unpacked is of use only if the whole archive was read and found
/// sound, which is so when this returns.
bool decompress_file(const std::string& archive_path, const RootedTree& destination, const std::string& top);

} // namespace mirkelvm
