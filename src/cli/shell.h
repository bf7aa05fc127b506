#pragma once

#include "commands/cli_data.h"

namespace mirkelvm {

/// Reads and runs commands until `quit`. A failed command is logged; it throws only when no line can be read.
void run_shell(CliData& data);

} // namespace mirkelvm
