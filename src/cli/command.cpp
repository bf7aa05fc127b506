#include "cli/command.h"

#include "commands/login/login.h"
#include "support/interrupt.h"
#include "support/overloaded.h"

namespace mirkelvm {

void try_execute_command(const Command& command, CliData& data, bool& quit) {
    std::visit(support::Overloaded{
                   [&](ContextCommand context) { run_context_command(context, data); },
                   [&](const DataDiskCommand& data_disk) { run_data_disk_command(data_disk); },
                   [&](const ImageCommand& image) { run_image_command(image, data); },
                   [&](Login) { login(data); },
                   [&](const OrganizationCommand& organization) { run_organization_command(organization, data); },
                   [&](const ServerCommand& server) { run_server_command(server, data); },
                   [&](ToolchainCommand toolchain) { run_toolchain_command(toolchain); },
                   [&](Quit) { quit = true; },
               },
               command);
    // A signal that came while the last step deferred it still ends the command as an interrupt, though its work is
    // done: a script that runs it must not go on to its next line.
    support::throw_if_interrupted();
}

} // namespace mirkelvm
