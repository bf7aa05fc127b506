#pragma once

#include "commands/cli_data.h"

#include <variant>

namespace mirkelvm {
namespace alert {

// All four commands accept `org` and do not use it.

struct AddAlertArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    /// Addresses separated by commas.
    std::string email;
};

struct ListAlertArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
};

struct DeleteAlertArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    std::uint64_t index;
};

struct ClearAlertsArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
};

} // namespace alert

using ServerAlertCommand =
    std::variant<alert::AddAlertArgs, alert::ListAlertArgs, alert::DeleteAlertArgs, alert::ClearAlertsArgs>;

void run_server_alert_command(const ServerAlertCommand& command, const CliData& data);

} // namespace mirkelvm
