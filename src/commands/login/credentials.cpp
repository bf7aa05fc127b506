#include "commands/login/credentials.h"

#include "document/json.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/log.h"
#include "support/path.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <sys/stat.h>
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

struct Owner {
    uid_t user;
    gid_t group;
};

/// The owner of the file that is replaced, or else of the directory. So a sign-in under sudo leaves the user's
/// credentials the user's, and the user's later runs without sudo can read them.
Owner owner_of_credentials(const support::Descriptor& directory) {
    struct stat status{};
    if (::fstatat(directory.get(), file_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            throw support::SystemError(errno);
        }
        status = directory.status();
    }
    return {status.st_uid, status.st_gid};
}

/// Only root can give a file away. Anybody else keeps the file they wrote, which holds their own sign-in.
void give_away(const support::Descriptor& file, Owner owner) {
    if (::fchown(file.get(), owner.user, owner.group) != 0 && (errno != EPERM || ::geteuid() == 0)) {
        throw support::SystemError(errno);
    }
}

} // namespace

void save_credentials_cache(const CredentialsCache& credentials) {
    // The toolchain install makes the directory. A sign-in under sudo would make it root's.
    support::Descriptor directory =
        support::Descriptor::open(support::join_path(get_home(), ".mirkel"), O_PATH | O_DIRECTORY);
    const Owner owner = owner_of_credentials(directory);
    support::TemporaryFile staged(std::move(directory));
    // Made with mode 0600 at most, so nobody else can read it at any moment. The umask may take away more.
    support::check(::fchmod(staged.file().get(), 0600));
    give_away(staged.file(), owner);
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
    data.client = http::Client({.cookies = true, .bearer_token = access_token, .roots = data.root_certificate});
}

} // namespace mirkelvm
