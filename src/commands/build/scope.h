#pragma once

#include "engine/config/config.h"
#include "support/log.h"

#include <string>
#include <string_view>

namespace mirkelvm::build {

/// Refuses, before any disk is made or any key, an entry of `env` that a disk holding only `scope` could not take.
/// `copy_failure` words the refusal of a file as `Installer::install_configured` words a failed copy.
void check_scope(const Config& config, const std::string& config_path, const Environments& env, std::string_view scope,
                 std::string_view copy_failure = "Failed to copy '{}' configured in {}: {}");

/// Reads the configuration of a stage that fills `scope`, and applies `check_scope` to it. `parse_failure` is that of
/// `read_config`.
Config read_scoped_config(const support::Logger& logger, const std::string& path, const Environments& env,
                          std::string_view scope, std::string_view parse_failure);

/// A later stage of an image: it fills its own partition, mounted in the image's tree at `root`. Its configuration was
/// read by `read_scoped_config` before the image's disk was made, so that nothing is made or uploaded for a
/// configuration that reaches beyond the partition.
struct ImageStage {
    std::string root;
    Config config;
};

} // namespace mirkelvm::build
