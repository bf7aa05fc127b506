#include "commands/build/scope.h"

#include "commands/build/steps.h"

namespace mirkelvm::build {

void check_scope(const Config& config, const std::string& config_path, const Environments& env, std::string_view scope,
                 std::string_view copy_failure) {
    for (const Dir& dir : config.dirs) {
        if (takes_part(dir.environments, env)) {
            check_tree_path(dir.path, scope);
        }
    }
    for (const File& file : config.files) {
        if (takes_part(file.environments, env)) {
            support::with_context([&] { check_tree_path(file.destination, scope); }, copy_failure, file.source,
                                  config_path);
        }
    }
}

Config read_scoped_config(const support::Logger& logger, const std::string& path, const Environments& env,
                          std::string_view scope, std::string_view parse_failure) {
    Config config = read_config(logger, path, parse_failure);
    check_scope(config, path, env, scope);
    return config;
}

} // namespace mirkelvm::build
