#pragma once

// The program's own directories under `HOME`.

#include "support/log.h"

#include <string>

namespace mirkelvm {

/// Makes sure that `HOME/.mirkel/toolchains` is a directory, and gives its path.
std::string create_mirkel_dir_structure(const support::Logger& logger);

} // namespace mirkelvm
