#include "commands/image/version_create.h"

#include "commands/build/installer.h"
#include "commands/build/steps.h"
#include "commands/build/template_context.h"
#include "commands/build/workspace.h"
#include "commands/data_disk/create.h"
#include "commands/image/layout.h"
#include "commands/image/version.h"
#include "commands/server/deployment_create.h"
#include "support/files.h"
#include "support/path.h"

namespace mirkelvm::image::version {
namespace {

using mirkel_core::ImageVersion;
using support::with_context;

/// Where the root partition is to be mounted. The file system's own root, which lets anyone in, takes the place of
/// that directory, but not of the temporary directory above it, which lets in only root.
std::string make_mount_root(build::Workspace& workspace) {
    std::string root = support::join_path(workspace.make_directory(), "image");
    support::make_directory(root);
    return root;
}

/// Fills the root partition, which is mounted on `root`, and mounts the others on the way.
void fill_image(const build::Installer& installer, const CreateArgs& args, const Config& config, Disk& disk,
                const std::string& root) {
    create_logger.debug("creating pre-mount directories");
    std::vector<Dir> after_mounting;
    for (Dir& dir : os::linux::default_directories()) {
        if (dir.premount_req) {
            dir.create(installer.tree, installer.processors);
        } else {
            after_mounting.push_back(std::move(dir));
        }
    }
    mount_esp_partition(disk, root);

    installer.create_default_directories(after_mounting);
    installer.copy_default_files(os::linux::default_files(args.audit));
    installer.tree.make_symlink("/etc/resolv.conf", args.static_resolv ? "/usr/etc/resolv.conf" : "/var/resolv.conf");
    installer.install_configured(config, args.config, args.env, "Failed to copy file '{}' configured in {}: {}");
}

std::optional<Config> read_stage(const std::optional<std::string>& path, const Environments& env,
                                 Config (*read)(const std::string&, const Environments&)) {
    return path ? std::optional(read(*path, env)) : std::nullopt;
}

} // namespace

std::string CreateArgs::debug() const {
    return support::debug_record("CreateArgs", {{"org", org},
                                                {"image", image},
                                                {"config", config},
                                                {"name", name},
                                                {"env", env},
                                                {"audit", audit},
                                                {"rootfs_size", rootfs_size},
                                                {"static_resolv", static_resolv},
                                                {"server", server},
                                                {"appraiser", appraiser},
                                                {"appraiser_port", appraiser_port},
                                                {"appraiser_ca", appraiser_ca},
                                                {"deployment_config", deployment_config},
                                                {"deployfs_size", deployfs_size},
                                                {"no_kalvo", no_kalvo},
                                                {"data_config", data_config},
                                                {"vars", vars}});
}

void create(const CreateArgs& args, const CliData& data) {
    data.require_login();
    const templating::Context context = get_template_context(args.vars);
    const ObjectId image = data.resolve_image(args.image);
    const ObjectId organization = data.resolve_organization(args.org);
    create_logger.debug("creating a new disk: {}", args.debug());
    const Config config = build::read_config(create_logger, args.config);
    // The later stages are read now, so that one which reaches beyond its partition is refused before the disk is
    // made: the root partition holds only what this version's lists hold.
    std::optional<Config> deployment_config = read_stage(args.deployment_config, args.env, deployment::read_config);
    std::optional<Config> data_config = read_stage(args.data_config, args.env, data_disk::read_config);
    build::Generators generators(create_logger);

    build::Workspace workspace;
    Disk& disk = workspace.adopt(with_context([&] { return get_disk(args, config); }, "Failed to get disk: {}"));
    const std::string root =
        with_context([&] { return make_mount_root(workspace); }, "Failed to create temporary directory: {}");
    with_context([&] { mount_root_partition(disk, root); }, "Failed to mount root partition to '{}': {}", root);
    fill_image({create_logger, RootedTree(root), generators.processors(), context}, args, config, disk, root);
    disk.flush();

    const auto version = ImageVersion::create(image, args.name, std::move(generators.ima.approval_list),
                                              std::move(generators.kalvo).into_version_data());
    create_logger.info("Uploading image version.");
    upload_version(data, version);

    if (args.deployment_config) {
        const deployment::CreateArgs deployment_args{
            .org = organization,
            .server = data.resolve_server(args.server),
            .appraiser = args.appraiser,
            .appraiser_port = args.appraiser_port,
            .appraiser_ca = args.appraiser_ca,
            .config = *args.deployment_config,
            .version = version._id,
            .env = args.env,
            .vars = args.vars,
            .no_kalvo = args.no_kalvo,
        };
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): read when the path was given
        deployment::create(deployment_args, data, build::ImageStage{root, std::move(*deployment_config)});
    }
    if (args.data_config) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): read when the path was given
        data_disk::create({*args.data_config, args.env, args.vars}, build::ImageStage{root, std::move(*data_config)});
    }

    disk.flush();
    unmount_esp_partition(disk);
    unmount_root_partition(disk);
    workspace.release();
}

} // namespace mirkelvm::image::version
