#include "commands/home.h"

#include "support/environment.h"
#include "support/error.h"
#include "support/files.h"
#include "support/path.h"

namespace mirkelvm {
namespace {

std::string ensure_directory(const std::string& home, std::string_view relative, std::string_view title,
                             const support::Logger& logger) {
    std::string path = support::join_path(home, relative);
    if (!support::exists(path)) {
        logger.debug("Creating HOME/{} directory.", relative);
        support::with_context([&] { support::make_directory(path); }, "Unable to create {} directory: {}.", title);
    }
    if (!support::is_directory(path)) {
        support::fail("HOME/{} is not a directory.", relative);
    }
    return path;
}

} // namespace

std::string create_mirkel_dir_structure(const support::Logger& logger) {
    const std::string home =
        support::with_context([] { return support::require_variable("HOME"); }, "HOME variable not found: {}.");
    ensure_directory(home, ".mirkel", "mirkel", logger);
    return ensure_directory(home, ".mirkel/toolchains", "mirkel toolchains", logger);
}

} // namespace mirkelvm
