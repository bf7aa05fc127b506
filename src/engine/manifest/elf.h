#pragma once

#include "engine/manifest/hasher.h"

#include <vector>

namespace mirkelvm {

/// The pages of an ELF file that the kernel maps as code: one range for each executable load segment, in the order of
/// the program headers, neither sorted nor merged. Throws unless the file is ELF, is whole, and holds every range.
/// Reads the file header and the program header table, which is at most 64 KiB, and nothing else.
std::vector<ByteRange> executable_ranges(const support::Descriptor& file);

} // namespace mirkelvm
