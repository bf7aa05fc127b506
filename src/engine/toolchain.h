#pragma once

// The parts of the active toolchain. Whether they exist is found out by whoever opens them. The toolchain's directory
// is found as the host finds it, through the link `current`, but no link within it may lead out of it.

#include "engine/tree/source_file.h"

#include <string>

namespace mirkelvm {

/// Fails if `HOME` cannot be read, as does `get_pki_script`.
std::string get_toolchain_path();
SourceFile get_pki_script();
SourceFile get_vdso(const std::string& toolchain);

} // namespace mirkelvm
