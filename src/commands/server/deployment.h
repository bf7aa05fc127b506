#pragma once

#include "commands/cli_data.h"
#include "commands/server/deployment_create.h"
#include "support/log.h"

#include <variant>

namespace mirkelvm {
namespace deployment {

struct UploadArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    std::string file;
};

// The three commands below accept `org` and do not use it.

struct ShowArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    ObjectId id;
};

struct ListArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
};

struct DeleteArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    ObjectId id;
};

} // namespace deployment

using ServerDeploymentCommand = std::variant<deployment::CreateArgs, deployment::UploadArgs, deployment::ShowArgs,
                                             deployment::ListArgs, deployment::DeleteArgs>;

void run_server_deployment_command(const ServerDeploymentCommand& command, const CliData& data);

/// Sends a deployment to the console and prints the identifier that it gets there. The command that sends it logs
/// the request to `logger`.
void upload_deployment(const CliData& data, const mirkel_core::Deployment& record, ObjectId server,
                       const support::Logger& logger);

} // namespace mirkelvm
