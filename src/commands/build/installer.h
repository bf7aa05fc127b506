#pragma once

#include "engine/config/config.h"
#include "support/log.h"

#include <string>
#include <vector>

namespace mirkelvm::build {

/// Fills a mounted tree. It holds the tree open, so it must be gone before anything is unmounted.
struct Installer {
    support::Logger logger;
    RootedTree tree;
    Processors processors;
    const templating::Context& context;

    void create_default_directories(const std::vector<Dir>& dirs) const;
    void copy_default_files(const std::vector<File>& files) const;

    /// Installs the directories and then the files that take part in `env`. `copy_failure` has placeholders for the
    /// source, the configuration's path and the fault.
    void install_configured(const Config& config, const std::string& config_path, const Environments& env,
                            std::string_view copy_failure = "Failed to copy '{}' configured in {}: {}") const;
};

} // namespace mirkelvm::build
