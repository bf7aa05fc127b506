#include "commands/server/deployment_identity.h"

#include "document/yaml.h"
#include "engine/toolchain.h"
#include "engine/tree/accounts.h"
#include "support/files.h"
#include "support/path.h"
#include "support/process.h"

#include <fcntl.h>

namespace mirkelvm::deployment {
namespace {

using document::record;
using document::required;
using support::join_path;

// Where the running server finds its credentials.
constexpr const char* certificate_path = "/usr/etc/trovand/trovan.pem";
constexpr const char* key_path = "/usr/etc/trovand/trovan.rsa";
constexpr const char* trust_anchor_path = "/usr/etc/trovand/ca.pem";

constexpr const char* config_name = "trovand.yaml";

struct AppraiserConfig {
    std::string domain_name;
    std::uint16_t port;

    static auto describe() {
        return record("AppraiserConfig", required("domain_name", &AppraiserConfig::domain_name),
                      required("port", &AppraiserConfig::port));
    }
};

struct TlsConfig {
    std::string key;
    std::string certificate;
    std::optional<std::string> trust_anchor;

    static auto describe() {
        return record("TlsConfig", required("key", &TlsConfig::key), required("certificate", &TlsConfig::certificate),
                      document::optional("trust_anchor", &TlsConfig::trust_anchor));
    }
};

struct TrovandConfig {
    AppraiserConfig appraiser;
    TlsConfig tls;

    static auto describe() {
        return record("TrovandConfig", required("appraiser", &TrovandConfig::appraiser),
                      required("tls", &TrovandConfig::tls));
    }
};

File trovand_file(std::string source, std::string destination, std::string label) {
    return {.source = {std::move(source)},
            .destination = std::move(destination),
            .uid = account::trovand,
            .gid = account::trovand,
            .permissions = 0400,
            .label = std::move(label)};
}

} // namespace

void generate_pki(const std::string& pki_dir, ObjectId server, ObjectId deployment) {
    create_logger.debug("running PKI generation script");
    support::make_directory(pki_dir);
    create_logger.debug("generating certificates in PKI dir: {}", pki_dir);

    // It runs as the toolchain's own code, so it must be the toolchain's: no link may lead from there to a program of
    // the host. Only who may change the toolchain could change that before the script starts, and that one writes
    // the script anyway.
    const SourceFile toolchain_script = get_pki_script();
    toolchain_script.open(O_PATH);
    // Absolute, because the script starts in its own directory.
    const std::string script = support::absolute_path(toolchain_script.to_string());
    const std::string script_dir = support::parent_path(script).value_or("/");
    create_logger.debug("invoking PKI generation script {} from {}", script, script_dir);
    if (!support::run_process(script, {"-o", pki_dir, "-s", server.to_string(), "-d", deployment.to_string()},
                              script_dir)
             .succeeded()) {
        support::fail("error encountered while generating certificates");
    }
    create_logger.debug("PKI successfully generated.");
}

void generate_trovand_conf(const std::string& pki_dir, const CreateArgs& args) {
    create_logger.debug("Generating trovand configuration file.");
    const TrovandConfig config{
        {args.appraiser, args.appraiser_port},
        {key_path, certificate_path, args.appraiser_ca ? std::optional<std::string>(trust_anchor_path) : std::nullopt},
    };

    const std::string path = join_path(pki_dir, config_name);
    auto file =
        support::with_context([&] { return support::Descriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666); },
                              "Failed to create or open config file '{}': {}", path);
    const auto write = [&] {
        file.write_all(document::to_yaml(config));
        file.close();
    };
    support::with_context(write, "Failed to write YAML configuration to '{}': {}", path);
}

std::vector<Dir> default_directories() {
    return {
        {.path = "/usr/bin", .permissions = 0755, .label = "bin"},
        {.path = "/usr/etc", .permissions = 0755, .label = "etc"},
        {.path = "/usr/etc/auditd",
         .uid = account::audit,
         .gid = account::audit,
         .permissions = 0500,
         .label = "auditd_conf"},
        {.path = "/usr/etc/trovand",
         .uid = account::trovand,
         .gid = account::trovand,
         .permissions = 0500,
         .label = "trovand_etc"},
    };
}

std::vector<File> default_files(const std::string& pki_dir, const std::optional<std::string>& appraiser_ca,
                                bool with_kalvo) {
    std::vector<File> files{
        trovand_file(join_path(pki_dir, config_name), "/usr/etc/trovand/trovand.yaml", "trovand_conf"),
        trovand_file(join_path(pki_dir, "trovan.pem"), certificate_path, "trovand_crypto"),
        trovand_file(join_path(pki_dir, "trovan.rsa"), key_path, "trovand_crypto"),
    };
    if (appraiser_ca) {
        files.push_back(trovand_file(*appraiser_ca, trust_anchor_path, "trovand_crypto"));
    }
    if (with_kalvo) {
        files.push_back({.source = {join_path(pki_dir, "kalvo_private_key_pkcs1.der")},
                         .destination = "/usr/etc/kalvo.key",
                         .permissions = 0400});
    }
    return files;
}

} // namespace mirkelvm::deployment
