#pragma once

#include "commands/cli_data.h"

namespace mirkelvm {

enum class ContextCommand { Clear, UnsetOrg, UnsetImage };

/// None of the three touches the server context.
inline void run_context_command(ContextCommand command, CliData& data) {
    if (command != ContextCommand::UnsetImage) {
        data.organization_context.reset();
    }
    data.image_context.reset();
}

} // namespace mirkelvm
