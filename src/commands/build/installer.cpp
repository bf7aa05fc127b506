#include "commands/build/installer.h"

namespace mirkelvm::build {

void Installer::create_default_directories(const std::vector<Dir>& dirs) const {
    logger.info("creating default directories");
    for (const Dir& dir : dirs) {
        dir.create(tree, processors);
    }
}

void Installer::copy_default_files(const std::vector<File>& files) const {
    logger.info("copying default files into filesystem");
    for (const File& file : files) {
        file.copy(tree, processors, context);
    }
}

void Installer::install_configured(const Config& config, const std::string& config_path, const Environments& env,
                                   std::string_view copy_failure) const {
    logger.info("creating config file directories");
    for (const Dir& dir : config.dirs) {
        if (takes_part(dir.environments, env)) {
            dir.create(tree, processors);
        }
    }
    logger.info("copying files into filesystem");
    for (const File& file : config.files) {
        if (takes_part(file.environments, env)) {
            support::with_context([&] { file.copy(tree, processors, context); }, copy_failure, file.source,
                                  config_path);
        }
    }
}

} // namespace mirkelvm::build
