#include "commands/toolchain/install.h"

#include "commands/home.h"
#include "commands/settings.h"
#include "commands/toolchain/unpack.h"
#include "http/client.h"
#include "support/encoding.h"
#include "support/files.h"
#include "support/temporary.h"
#include "support/text.h"
#include "support/utf8.h"

#include <algorithm>

namespace mirkelvm {
namespace {

using support::with_context;

constexpr support::Logger logger("mirkelvm::commands::toolchain::install");
constexpr const char* link_name = "current";

/// What a path segment may hold as it is: a version from the download host stays within its segment of the URL.
bool is_kept_in_segment(char c) {
    return support::is_letter(c) || support::is_digit(c) || support::contains("-._~!$&'()*+,;=:@", c);
}

std::string download_url(std::string_view file) {
    return fmt::format("https://{}/download/{}", settings::download_host,
                       support::percent_encode(file, is_kept_in_segment));
}

/// The version becomes part of file names, so it must not be able to steer them: without a "/" it stays in one name.
std::string get_latest_version(const http::Client& client) {
    constexpr std::string_view failure = "Unable to determine the latest version: {}.";
    http::Response response = client.get(download_url("latest.txt"));
    with_context([&] { response.error_for_status(); }, failure);

    std::string version(support::trim(response.text()));
    const auto is_unfit = [](const support::Character& c) { return c.code == '/' || support::is_control(c.code); };
    if (version.empty() || std::ranges::any_of(support::characters(version), is_unfit)) {
        support::fail(failure, support::quote(version) + " is not a version");
    }
    return version;
}

void download_file(const http::Client& client, const std::string& url, support::Descriptor file) {
    constexpr std::string_view write_failure = "Error writing bytes to local file: {}.";
    logger.info("Downloading {} now.", url);
    http::Response response = client.get(url);
    with_context([&] { response.error_for_status(); }, "Unable to download the toolchain ({}): {}.", url);
    try {
        response.stream_to(
            [&](std::string_view piece) { with_context([&] { file.write_all(piece); }, write_failure); });
    } catch (const http::HttpError& error) {
        support::fail("Error encountered while downloading file: {}.", error);
    }
    with_context([&] { file.close(); }, write_failure);
    logger.info("Download complete.");
}

/// Removes what is no longer needed. If it stays, it only takes up room, so that is no failure.
void discard(const RootedTree& toolchains, const std::string& name) {
    try {
        toolchains.remove(name);
    } catch (const support::SystemError&) {
        return;
    }
}

/// A toolchain while it is unpacked, beside the others under a name of its own. It goes again unless it is installed.
class StagedToolchain {
public:
    explicit StagedToolchain(const RootedTree& toolchains) : toolchains_(toolchains) {
        toolchains.ensure_directory(name_);
    }
    StagedToolchain(const StagedToolchain&) = delete;
    StagedToolchain& operator=(const StagedToolchain&) = delete;

    // Also what was installed under the same name before, once it has been swapped out.
    ~StagedToolchain() {
        try {
            toolchains_.remove_tree(name_);
        } catch (const support::Error&) {
            return;
        }
    }

    RootedTree tree() const { return RootedTree(toolchains_.host_path(name_)); }

    /// In one step, so that a link to `name` always finds a whole toolchain.
    void install_as(const std::string& name) const {
        try {
            toolchains_.exchange(name_, name);
        } catch (const support::SystemError& error) {
            if (error.code() != ENOENT) {
                throw;
            }
            toolchains_.rename(name_, name);
        }
    }

private:
    const RootedTree& toolchains_;
    const std::string name_ = support::unique_name();
};

/// What a reinstall unpacks over. A file or a link of the toolchain's name is not one, and is replaced as it is.
std::optional<support::Descriptor> installed_directory(const RootedTree& toolchains, const std::string& name) {
    try {
        return support::open_beneath(toolchains.ensure_directory("/"), name, O_RDONLY | O_DIRECTORY);
    } catch (const support::SystemError& error) {
        if (error.code() == ENOENT || error.code() == ENOTDIR || error.code() == ELOOP) {
            return std::nullopt;
        }
        support::fail("Unable to open the installed toolchain: {}.", error);
    }
}

/// Replaces the link in one rename, so that there is never a moment without one.
void make_current(const RootedTree& toolchains, const std::string& name) {
    const std::string staged = support::unique_name();
    with_context([&] { toolchains.make_symlink(staged, name); },
                 "Unable to create symbolic link for current toolchain: {}.");
    try {
        toolchains.rename(staged, link_name);
    } catch (const support::SystemError& error) {
        discard(toolchains, staged);
        support::fail("Unable to remove the existing current symlink: {}.", error);
    }
}

void install() {
    logger.debug("Installing the latest MirkelOS toolchain.");
    const http::Client client;
    const std::string version = get_latest_version(client);
    logger.debug("Latest version is {}.", version);

    const RootedTree toolchains(create_mirkel_dir_structure(logger));
    const std::string name = version + "-x86_64";
    const std::string archive = fmt::format("toolchain-{}.tar.gz", name);
    download_file(client, download_url(archive),
                  with_context([&] { return toolchains.replace_file(archive, 0666); },
                               "Error while trying to create download file: {}."));

    logger.debug("Decompressing the downloaded file.");
    const StagedToolchain staged(toolchains);
    if (!decompress_file(toolchains.host_path(archive), staged.tree(), name, installed_directory(toolchains, name))) {
        support::fail("The toolchain archive does not contain the directory {}.", name);
    }
    logger.debug("Decompression complete.");
    with_context([&] { staged.install_as(name); }, "Unable to move the toolchain into place: {}.");

    make_current(toolchains, name);
    logger.info("Toolchain set to {}.", toolchains.host_path(name));
    discard(toolchains, archive);
}

} // namespace

void run_toolchain_command(ToolchainCommand /*command*/) {
    install();
}

} // namespace mirkelvm
