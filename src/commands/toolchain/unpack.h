#pragma once

#include "engine/tree/rooted_tree.h"

#include <optional>
#include <string>

namespace mirkelvm {

/// Unpacks the directory `top` of a gzip-compressed tar archive into `destination`, and tells whether the archive has
/// it. Entries outside it are passed over.
///
/// Permission bits, the times of files and the holes of sparse files are kept. Owners, attributes and the set-ID and
/// sticky bits are not. An entry that would leave the destination is an error, and so is a link that leads out of it:
/// one that is absolute, climbs above it, or does so through another link. What is unpacked is of use only if the
/// whole archive was read and found sound, which is so when this returns. A signal ends it with `Interrupted`.
///
/// With a `former` directory, the result is as if the archive had been unpacked over it, while `former` stays as it
/// is: what it holds under names that the archive lacks is hard-linked into the destination, links as links, with
/// directories made for it in their modes.
bool decompress_file(const std::string& archive_path, const RootedTree& destination, const std::string& top,
                     const std::optional<support::Descriptor>& former);

} // namespace mirkelvm
