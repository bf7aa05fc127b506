#include "cli/grammar.h"

namespace mirkelvm::syntax {
namespace {

using Id = Option<ObjectId>;
using OptionalId = Option<std::optional<ObjectId>>;
using Text = Option<std::string>;

OptionalId org_that(std::string_view relation) {
    return {"--org", fmt::format("Object ID for the organization that {} (default is in context)", relation)};
}

OptionalId parent_image() {
    return {"--image", "Object ID for the parent image (default is in context)"};
}

OptionalId parent_server() {
    return {"--server", "Object ID for the parent server (default is in context)"};
}

Syntax context_commands() {
    using enum ContextCommand;
    return group("context", "commands for managing the context", plain("clear", "Clear all the context", Clear),
                 group("unset", "Unset a context variable",
                       plain("org", "Unset the context so the organization and image are cleared", UnsetOrg),
                       plain("image", "Unset the image context", UnsetImage)));
}

Syntax image_version_commands() {
    using namespace image::version;
    const OptionalId org = org_that("contains this image");
    return group(
        "version", "",
        command<UploadArgs>("upload", org_that("contains this image version"),
                            Text{"--file", "File path for the JSON representation of the version to add to the image"}),
        command<ListArgs>("list", org, parent_image()),
        command<ShowArgs>("show", org, parent_image(), Id{"--id", "Object ID for the image version to display"}),
        command<DeleteArgs>("delete", org, parent_image(), Id{"--id", "Object ID for the image version to delete"}));
}

Syntax image_commands() {
    using namespace image;
    const OptionalId org = org_that("contains this image");
    return group(
        "image", "commands for managing images",
        command<CreateArgs>("create",
                            OptionalId{"--org", "Object ID for the organization that will contain this image"},
                            Text{"-n,--name", "name for the image"}),
        command<ListArgs>("list", org_that("contains the images")),
        command<ShowArgs>("show", org, OptionalId{"--id", "Object ID for the image to display"}),
        command<DeleteArgs>("delete", org,
                            OptionalId{"--id", "Object ID for the image to delete (default is image in context)"}),
        image_version_commands());
}

Syntax organization_commands() {
    using namespace organization;
    return group("organization", "commands for managing organizations", plain("list", "", ListArgs{}),
                 command<ShowArgs>("show", Text{"--id", "ID for the organization to show"}));
}

Syntax alert_commands() {
    using namespace alert;
    const OptionalId org = org_that("contains this deployment");
    return group(
        "alert", "",
        command<AddAlertArgs>("add", org, parent_server(), Text{"--email", "Comma-separated list of email addresses"}),
        command<ListAlertArgs>("list", org, parent_server()),
        command<DeleteAlertArgs>("delete", org, parent_server(),
                                 Option<std::uint64_t>{"--index", "Index of alert to delete (0-based list)"}),
        command<ClearAlertsArgs>("clear", org, parent_server()));
}

Syntax deployment_commands() {
    using namespace deployment;
    return group(
        "deployment", "",
        command<UploadArgs>(
            "upload", org_that("will contain the server deployment"),
            OptionalId{"--server",
                       "Object ID for the server that will contain the server deployment (default is in context)"},
            Text{"--file", "File path for the JSON representation of the deployment to add to the server"}),
        command<ShowArgs>("show", org_that("contains this server deployment"), parent_server(),
                          Id{"--id", "Object ID for the deployment to display"}),
        command<ListArgs>("list", org_that("contains this server"), parent_server()),
        command<DeleteArgs>("delete", org_that("contains this deployment"), parent_server(),
                            Id{"--id", "Object ID for the deployment to delete"}));
}

Syntax server_commands() {
    using namespace server;
    using namespace mirkel_core;
    const OptionalId org = org_that("contains this server");
    return group(
        "server", "commands for managing servers",
        command<CreateArgs>("create",
                            OptionalId{"--org", "Object ID for the organization that will contain this server"},
                            Option<Hostname>{"-n,--name", "name for the server"},
                            Option<std::optional<Hostname>>{"--hostname", "fully qualified domain name for the server"},
                            Option<std::optional<Ipv4Address>>{"--ipv4", "IPv4 address for the server"},
                            Option<std::optional<Ipv6Address>>{"--ipv6", "IPv6 address for the server"}),
        command<ListArgs>("list", org_that("contains the servers")),
        command<ShowArgs>("show", org, OptionalId{"--id", "Object ID for the server to display"}),
        command<DeleteArgs>("delete", org,
                            OptionalId{"--id", "Object ID for the server to delete (default is server in context)"}),
        command<RollbackArgs>("rollback", org, OptionalId{"--id", "Object ID for the server to rollback"}),
        alert_commands(), deployment_commands());
}

} // namespace

std::vector<Syntax> grammar() {
    return {
        context_commands(),
        image_commands(),
        plain("login", "login to the application", Login{}),
        organization_commands(),
        server_commands(),
        group("toolchain", "commands for managing toolchains", plain("install", "", ToolchainCommand::Install)),
        plain("quit", "quit the application", Quit{}),
    };
}

} // namespace mirkelvm::syntax
