#pragma once

#include "commands/cli_data.h"

namespace mirkelvm {

/// Signs the user in with a code that they confirm in a browser. The shell keeps the sign-in in memory; a one-shot
/// run stores it.
void login(CliData& data);

} // namespace mirkelvm
