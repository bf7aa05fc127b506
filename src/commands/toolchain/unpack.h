#pragma once

#include "engine/tree/rooted_tree.h"

#include <set>
#include <string>

namespace mirkelvm {

/// Unpacks a gzip-compressed tar archive into `destination`, and gives the names of the directories at its top.
///
/// Permission bits and the times of files are kept. Owners, attributes and the set-ID and sticky bits are not.
/// Entries at or below `reserved` are passed over; one that would leave the destination is an error.
std::set<std::string> decompress_file(const std::string& archive_path, const RootedTree& destination,
                                      const std::string& reserved);

} // namespace mirkelvm
