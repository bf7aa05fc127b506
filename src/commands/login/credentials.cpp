#include "commands/login/credentials.h"

#include "commands/home.h"
#include "document/json.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/log.h"
#include "support/path.h"
#include "support/temporary.h"

#include <unistd.h>

namespace mirkelvm {
namespace {

using support::with_context;

constexpr support::Logger logger("mirkelvm::login");
constexpr const char* file_name = "credentials.json";

std::string get_home() {
    return with_context([] { return support::require_variable("HOME"); }, "HOME environment variable not defined");
}

/// The path of the file, if there is one.
std::optional<std::string> get_credentials_path() {
    try {
        std::string path = support::join_path(support::join_path(get_home(), ".mirkel"), file_name);
        return support::exists(path) ? std::optional(std::move(path)) : std::nullopt;
    } catch (const support::Error&) {
        return std::nullopt;
    }
}

std::optional<CredentialsCache> load_credentials(const std::string& path) {
    try {
        auto stored = support::parse_file(path, document::from_json<std::optional<CredentialsCache>>,
                                          "Error opening credentials file: {1}", "Error parsing credentials file: {1}");
        logger.info("Successfully loaded credentials");
        return stored;
    } catch (const support::Error& error) {
        logger.error("{}", error);
        return std::nullopt;
    }
}

} // namespace

void save_credentials_cache(const CredentialsCache& credentials) {
    support::TemporaryFile staged(ensure_program_directory(get_home(), logger));
    staged.file().write_all(document::to_json(credentials));
    support::check(::fsync(staged.file().get()));
    staged.keep_as(file_name).close();
}

void update_client_from_credentials_cache(CliData& data) {
    const auto path = get_credentials_path();
    if (const auto stored = path ? load_credentials(*path) : std::nullopt) {
        data.subject = stored->user.to_subject();
        update_cli_client_with_access_token(data, stored->access_token);
    }
}

void update_cli_client_with_access_token(CliData& data, const std::string& access_token) {
    data.client = http::Client({.bearer_token = access_token, .roots = data.root_certificate.value_or("")});
}

} // namespace mirkelvm
