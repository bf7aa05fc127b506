#pragma once

// The parts of the active toolchain. Whether they exist is found out by whoever opens them.

#include <string>

namespace mirkelvm {

/// Fails if `HOME` cannot be read, as does `get_pki_script`.
std::string get_toolchain_path();
std::string get_pki_script();
std::string get_vdso(const std::string& toolchain);

} // namespace mirkelvm
