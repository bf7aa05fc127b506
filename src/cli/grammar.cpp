#include "cli/grammar.h"

#include "commands/settings.h"

namespace mirkelvm::syntax {
namespace {

using Id = Option<ObjectId>;
using OptionalId = Option<std::optional<ObjectId>>;
using Text = Option<std::string>;
using OptionalText = Option<std::optional<std::string>>;
using OptionalSize = Option<std::optional<std::uint64_t>>;
using Flag = Option<bool>;

OptionalId org_that(std::string_view relation) {
    return {"--org", fmt::format("Object ID for the organization that {} (default is in context)", relation)};
}

OptionalId parent_image() {
    return {"--image", "Object ID for the parent image (default is in context)"};
}

OptionalId parent_server() {
    return {"--server", "Object ID for the parent server (default is in context)"};
}

/// The options that the commands which build disks have in common.
struct BuildOptions {
    Text config{"-c,--config", "file path to the configuration file"};
    Option<Values> env{"--env",
                       "Include all files and directories for the specified environment will be included in the"};
    OptionalText vars{"--vars", "file to a variables file for templates"};
    Text appraiser{"--appraiser", "Fully-qualified domain name for the appraiser to use",
                   std::string(settings::appraiser_host)};
    Option<std::uint16_t> appraiser_port{"--appraiser-port", "Port to use when connecting to the appraiser", "4752"};
    Flag no_kalvo{"--no-kalvo", "disable Kalvo appraisal"};
};

Syntax create_data_disk() {
    const BuildOptions build;
    return command<data_disk::CreateArgs>("create", build.config, build.env, build.vars);
}

Syntax create_image_version() {
    const BuildOptions build;
    const std::string with_deployment = " -- only used if creating a deployment with the image version";
    return command<image::version::CreateArgs>(
        "create", org_that("contains this image"), parent_image(), build.config,
        Text{"-n,--name", "name for the disk image version"}, build.env, Option<AuditDaemon>{"--audit", "", "auditd"},
        OptionalSize{"--rootfs-size",
                     "size of the rootfs partition in MiB (must be specified if using deployfs or varfs)"},
        Flag{"--static-resolv", "enable this option to have /etc/resolv.conf link to /usr/etc/resolv.conf, "
                                "otherwise the link is to /var/resolv.conf"},
        OptionalId{"--server", parent_server().text.help + with_deployment}, build.appraiser, build.appraiser_port,
        OptionalText{"--appraiser-ca", "file path to the appraiser's root certificate" + with_deployment},
        OptionalText{"-d,--deployment-config", "file path to the configuration file for the deployment"},
        OptionalSize{"--deployfs-size", "size of the deployfs file system in MiB (required with --deployment-config)"},
        build.no_kalvo, OptionalText{"--data-config", "file path to the configuration file for the data"}, build.vars);
}

Syntax create_deployment() {
    const BuildOptions build;
    return command<deployment::CreateArgs>(
        "create", org_that("contains this server deployment"), parent_server(), build.appraiser, build.appraiser_port,
        OptionalText{"--appraiser-ca", "file path to the appraiser's root certificate"}, build.config,
        Id{"--version", "image verison ID that is the base image version for this deployment"}, build.env, build.vars,
        build.no_kalvo);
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
        "version", "", create_image_version(),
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
        "deployment", "", create_deployment(),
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
        group("data-disk", "commands for data disk", create_data_disk()),
        image_commands(),
        plain("login", "login to the application", Login{}),
        organization_commands(),
        server_commands(),
        group("toolchain", "commands for managing toolchains", plain("install", "", ToolchainCommand::Install)),
        plain("quit", "quit the application", Quit{}),
    };
}

} // namespace mirkelvm::syntax
