#include "commands/server/server.h"

#include "commands/output.h"
#include "support/log.h"

namespace mirkelvm {
namespace {

using namespace server;
using mirkel_core::Server;

constexpr support::Logger logger("mirkelvm::commands::server");

void run(const CreateArgs& args, const CliData& data) {
    const auto api = data.api();
    Server record = Server::create(data.resolve_organization(args.org), args.name);
    if (args.hostname) {
        record.set_hostname(*args.hostname);
    }
    record.ipv4 = args.ipv4;
    record.ipv6 = args.ipv6;
    logger.child("create").debug("creating server '{}'", args.name);
    print_line(fmt::format("Server '{}' created with ID {}.", args.name, api.create_server(record)));
}

void run(const ListArgs& args, const CliData& data) {
    const auto api = data.api();
    const ObjectId organization = data.resolve_organization(args.org);
    logger.child("list").debug("listing servers for organization {}", organization);
    Table table{"Organization ID", "Server ID", "Server Name"};
    for (const Server& record : api.list_servers(organization)) {
        table.add_row(record.organization, record._id, record.name);
    }
    table.print();
}

void run(const ShowArgs& args, CliData& data) {
    const auto api = data.api();
    const ObjectId id = data.resolve_server(args.id);
    logger.child("show").debug("showing server {}", id);
    const auto found = api.get_server(id);
    print_record(found, "Server not found.");
    if (found) {
        data.server_context = {found->name.to_string(), found->_id};
    }
}

void run(const DeleteArgs& args, CliData& data) {
    const auto api = data.api();
    const ObjectId id = data.resolve_server(args.id);
    logger.child("delete").debug("deleting server {}", id);
    if (api.delete_server(id)) {
        print_line("Server successfully deleted.");
        data.server_context.reset();
    } else {
        print_line("Server not deleted.");
    }
}

void run(const RollbackArgs& args, const CliData& data) {
    const support::Logger log = logger.child("rollback");
    const auto api = data.api();
    const ObjectId id = data.resolve_server(args.id);
    log.debug("retrieving server {}", id);
    const auto found = api.get_server(id);
    if (!found) {
        support::fail("Server not found.");
    }
    log.debug("Retrieved the server.");
    if (!found->deployment) {
        support::fail("Server does not have a deployment.");
    }
    log.debug("Sending rollback request.");
    if (!api.delete_deployment(id, found->deployment->_id)) {
        support::fail("Rollback failed for some reason.");
    }
}

void run(const ServerAlertCommand& command, const CliData& data) {
    run_server_alert_command(command, data);
}

void run(const ServerDeploymentCommand& command, const CliData& data) {
    run_server_deployment_command(command, data);
}

} // namespace

void run_server_command(const ServerCommand& command, CliData& data) {
    std::visit([&](const auto& args) { run(args, data); }, command);
}

} // namespace mirkelvm
