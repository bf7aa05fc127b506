#include "commands/data_disk/create.h"

#include "commands/build/installer.h"
#include "commands/build/steps.h"
#include "commands/build/template_context.h"
#include "commands/build/workspace.h"
#include "engine/tree/accounts.h"

namespace mirkelvm {
namespace data_disk {
namespace {

constexpr support::Logger logger("mirkelvm::commands::data_disk::create");
constexpr const char* mount_point = "/var";

std::vector<Dir> default_directories() {
    return {
        {.path = "/var/run", .permissions = 0777, .label = "var_run"},
        {.path = "/var/log", .permissions = 0755, .label = "var_log"},
        {.path = "/var/log/auditd",
         .uid = account::audit,
         .gid = account::log_group,
         .permissions = 0750,
         .label = "auditd_log"},
        {.path = "/var/log/trovand",
         .uid = account::trovand,
         .gid = account::log_group,
         .permissions = 0750,
         .label = "trovand_log"},
    };
}

RootedTree mount_own_disk(const CreateArgs& args, const Config& config, build::Workspace& workspace) {
    const std::string root = workspace.make_directory();
    Disk& disk = workspace.adopt(build::make_single_disk(logger, config, args.env, "varfs", mount_point));
    build::make_mount_point(logger, root, mount_point);
    disk.partitions().front().mount(root);
    return RootedTree(root, mount_point);
}

} // namespace

std::string CreateArgs::debug() const {
    return support::debug_record("CreateArgs", {{"config", config}, {"env", env}, {"vars", vars}});
}

Config read_config(const std::string& path, const Environments& env) {
    return build::read_scoped_config(logger, path, env, mount_point, "Failed to parse YAML config file '{}': {}");
}

void create(const CreateArgs& args, const std::optional<build::ImageStage>& image) {
    const templating::Context context = get_template_context(args.vars);
    logger.debug("creating a new data disk: {}", args.debug());
    const Config config = image ? image->config : read_config(args.config, args.env);

    build::Workspace workspace;
    {
        const build::Installer installer{logger,
                                         image ? RootedTree::extending(image->root, mount_point)
                                               : mount_own_disk(args, config, workspace),
                                         {},
                                         context};
        installer.create_default_directories(default_directories());
        installer.install_configured(config, args.config, args.env);
    }
    workspace.release();
}

} // namespace data_disk

void run_data_disk_command(const DataDiskCommand& command) {
    build::as_root(support::Logger("mirkelvm::commands::data_disk"),
                   [&] { data_disk::create(std::get<data_disk::CreateArgs>(command), std::nullopt); });
}

} // namespace mirkelvm
