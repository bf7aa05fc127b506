#pragma once

#include "engine/config/config.h"

#include <string>
#include <string_view>

namespace mirkelvm::build {

/// Refuses, before any disk is made or any key, an entry of `env` that a disk holding only `scope` could not take.
/// `copy_failure` words the refusal of a file as `Installer::install_configured` words a failed copy.
void check_scope(const Config& config, const std::string& config_path, const Environments& env, std::string_view scope,
                 std::string_view copy_failure = "Failed to copy '{}' configured in {}: {}");

} // namespace mirkelvm::build
