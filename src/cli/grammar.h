#pragma once

#include "cli/syntax.h"

#include <vector>

namespace mirkelvm::syntax {

/// Every command, for the process command line and the shell alike.
std::vector<Syntax> grammar();

} // namespace mirkelvm::syntax
