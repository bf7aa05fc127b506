#include "commands/server/deployment_create.h"

#include "commands/build/installer.h"
#include "commands/build/steps.h"
#include "commands/build/template_context.h"
#include "commands/build/workspace.h"
#include "commands/server/deployment.h"
#include "commands/server/deployment_identity.h"
#include "support/files.h"
#include "support/path.h"

namespace mirkelvm::deployment {
namespace {

using namespace mirkel_core;
using support::join_path;
using support::with_context;

constexpr const char* mount_point = "/usr";

RootedTree mount_own_disk(const CreateArgs& args, const Config& config, const std::string& root,
                          build::Workspace& workspace) {
    Disk& disk = workspace.adopt(
        with_context([&] { return build::make_single_disk(create_logger, config, args.env, "deployfs", mount_point); },
                     "Failed to get disk: {}"));
    with_context([&] { build::make_mount_point(create_logger, root, mount_point); },
                 "Failed to create /usr directory at '{}': {}", join_path(root, mount_point));
    with_context([&] { disk.partitions().front().mount(root); }, "Failed to mount partition to '{}': {}", root);
    return RootedTree(root, mount_point);
}

void add_attestation_data(Deployment& record, build::Generators generators, const std::string& pki_dir,
                          bool with_kalvo) {
    record.set_ima_data(std::move(generators.ima.approval_list));
    record.add_appraiser(AppraiserType::IMA);
    if (with_kalvo) {
        const auto key = RsaPublicKey::from_pem(support::read_text_file(join_path(pki_dir, "kalvo_public_key.pem")));
        record.set_kalvo_data({std::nullopt, KalvoKey{KalvoKey::RSA{key}}, std::move(generators.kalvo.approval_list)});
        record.add_appraiser(AppraiserType::Kalvo);
    }
}

} // namespace

std::string CreateArgs::debug() const {
    return support::debug_record("CreateArgs", {{"org", org},
                                                {"server", server},
                                                {"appraiser", appraiser},
                                                {"appraiser_port", appraiser_port},
                                                {"appraiser_ca", appraiser_ca},
                                                {"config", config},
                                                {"version", version},
                                                {"env", env},
                                                {"vars", vars},
                                                {"no_kalvo", no_kalvo}});
}

Config read_config(const std::string& path, const Environments& env) {
    return build::read_scoped_config(create_logger, path, env, mount_point, "Failed to parse YAML from '{}': {}");
}

void create(const CreateArgs& args, const CliData& data, const std::optional<build::ImageStage>& image) {
    data.require_login();
    const templating::Context context = get_template_context(args.vars);
    const ObjectId server = data.resolve_server(args.server);
    data.resolve_organization(args.org); // demanded, though no part of the request
    create_logger.debug("creating a new disk: {}", args.debug());
    const Config config = image ? image->config : read_config(args.config, args.env);

    create_logger.debug("generating deployment PKI");
    const ObjectId id = ObjectId::generate();
    build::Workspace workspace;
    const std::string working_dir = workspace.make_directory();
    const std::string pki_dir = join_path(working_dir, "pki");
    generate_pki(pki_dir, server, id);
    Deployment record{id, args.version, support::to_bytes(support::read_file(join_path(pki_dir, "ca.der")))};
    generate_trovand_conf(pki_dir, args);

    build::Generators generators(create_logger);
    with_context([&] { generators.ima.add_boot_aggregate_for_no_tpm(); }, "Failed to add boot aggregate: {}");
    {
        const build::Installer installer{create_logger,
                                         image ? RootedTree::extending(image->root, mount_point)
                                               : mount_own_disk(args, config, working_dir, workspace),
                                         generators.processors(), context};
        installer.create_default_directories(default_directories());
        installer.copy_default_files(default_files(pki_dir, args.appraiser_ca, !args.no_kalvo));
        installer.install_configured(config, args.config, args.env);
    }
    add_attestation_data(record, std::move(generators), pki_dir, !args.no_kalvo);

    // The console learns of a deployment only when its disk is complete and the PKI directory is gone.
    workspace.release();
    upload_deployment(data, record, server, create_logger);
}

} // namespace mirkelvm::deployment
