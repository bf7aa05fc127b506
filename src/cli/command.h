#pragma once

#include "commands/cli_data.h"
#include "commands/context.h"
#include "commands/data_disk/create.h"
#include "commands/image/image.h"
#include "commands/organization.h"
#include "commands/server/server.h"
#include "commands/toolchain/install.h"

#include <variant>

namespace mirkelvm {

struct Login {};
struct Quit {};

using Command = std::variant<ContextCommand, DataDiskCommand, ImageCommand, Login, OrganizationCommand, ServerCommand,
                             ToolchainCommand, Quit>;

/// Hands a command to the handler of its family. It checks no sign-in and switches no privileges: handlers do. Throws
/// `Interrupted` if a signal came at any moment of the command, also once its work was complete.
void try_execute_command(const Command& command, CliData& data, bool& quit);

} // namespace mirkelvm
