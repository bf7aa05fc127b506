#pragma once

#include "commands/cli_data.h"

#include <variant>

namespace mirkelvm {
namespace organization {

struct ListArgs {};

struct ShowArgs {
    /// Still text: the sign-in is checked before the identifier.
    std::string id;
};

} // namespace organization

using OrganizationCommand = std::variant<organization::ListArgs, organization::ShowArgs>;

void run_organization_command(const OrganizationCommand& command, CliData& data);

} // namespace mirkelvm
