#include "commands/server/alert.h"

#include "commands/output.h"
#include "support/log.h"
#include "support/text.h"

namespace mirkelvm {
namespace {

using namespace alert;
using mirkel_api::RestApi;

constexpr support::Logger logger("mirkelvm::commands::server::alert");

void run(const AddAlertArgs& args, const RestApi& api, ObjectId server) {
    mirkel_core::Alert record;
    for (const std::string_view item : support::split(args.email, ',')) {
        record.email.push_back(mirkel_core::parse_email_str(item));
    }
    logger.child("add").debug("adding alert to server {}", server);
    api.add_alert(server, record);
}

void run(const ListAlertArgs& /*args*/, const RestApi& api, ObjectId server) {
    logger.child("list").debug("listing alerts for server {}", server);
    print_record(api.list_alerts(server));
}

void run(const DeleteAlertArgs& args, const RestApi& api, ObjectId server) {
    logger.child("delete").debug("deleting alert {} from server {}", args.index, server);
    print_record(api.delete_alert(server, args.index));
}

void run(const ClearAlertsArgs& /*args*/, const RestApi& api, ObjectId server) {
    logger.child("clear").debug("clearing alerts for server {}", server);
    api.clear_alerts(server);
    print_line("Alerts cleared.");
}

} // namespace

void run_server_alert_command(const ServerAlertCommand& command, const CliData& data) {
    const RestApi api = data.api();
    std::visit([&](const auto& args) { run(args, api, data.resolve_server(args.server)); }, command);
}

} // namespace mirkelvm
