#include "commands/server/deployment.h"

#include "commands/build/steps.h"
#include "commands/output.h"
#include "support/files.h"
#include "support/log.h"

namespace mirkelvm {
namespace {

using namespace deployment;
using mirkel_core::Deployment;

constexpr support::Logger logger("mirkelvm::commands::server::deployment");

void run(const CreateArgs& args, const CliData& data) {
    build::as_root(logger, [&] { create(args, data, std::nullopt); });
}

void run(const UploadArgs& args, const CliData& data) {
    data.require_login();
    const auto record = document::from_json<Deployment>(support::read_text_file(args.file));
    const ObjectId server = data.resolve_server(args.server);
    data.resolve_organization(args.org); // demanded, though no part of the request
    upload_deployment(data, record, server, logger.child("upload"));
}

void run(const ShowArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId server = data.resolve_server(args.server);
    logger.child("show").debug("showing deployment {} for server {}", args.id, server);
    print_record(api.get_deployment(server, args.id), "Server deployment not found.");
}

void run(const ListArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId server = data.resolve_server(args.server);
    logger.child("list").debug("listing deployments for server {}", server);
    Table table{"Server ID", "Deployment ID"};
    for (const Deployment& record : api.list_deployments(server)) {
        table.add_row(server, record._id);
    }
    table.print();
}

void run(const DeleteArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId server = data.resolve_server(args.server);
    logger.child("delete").debug("deleting deployment {} for server {}", args.id, server);
    print_line(api.delete_deployment(server, args.id) ? "Server deployment deleted."
                                                      : "Server deployment not deleted. Is the ID correct?");
}

} // namespace

void run_server_deployment_command(const ServerDeploymentCommand& command, const CliData& data) {
    std::visit([&](const auto& args) { run(args, data); }, command);
}

void upload_deployment(const CliData& data, const Deployment& record, ObjectId server, const support::Logger& logger) {
    const auto api = data.api();
    logger.debug("uploading deployment {} to server {}", record._id, server);
    print_line(api.add_deployment(server, record).to_string());
}

} // namespace mirkelvm
