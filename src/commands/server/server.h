#pragma once

#include "commands/cli_data.h"
#include "commands/server/alert.h"
#include "commands/server/deployment.h"

#include <variant>

namespace mirkelvm {
namespace server {

struct CreateArgs {
    std::optional<ObjectId> org;
    mirkel_core::Hostname name;
    std::optional<mirkel_core::Hostname> hostname;
    std::optional<mirkel_core::Ipv4Address> ipv4;
    std::optional<mirkel_core::Ipv6Address> ipv6;
};

struct ListArgs {
    std::optional<ObjectId> org;
};

// An identifier alone names a server. The three commands below accept `org` and do not use it.

struct ShowArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> id;
};

struct DeleteArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> id;
};

struct RollbackArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> id;
};

} // namespace server

using ServerCommand = std::variant<server::CreateArgs, server::ListArgs, server::ShowArgs, server::DeleteArgs,
                                   server::RollbackArgs, ServerAlertCommand, ServerDeploymentCommand>;

void run_server_command(const ServerCommand& command, CliData& data);

} // namespace mirkelvm
