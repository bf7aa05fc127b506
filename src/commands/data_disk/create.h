#pragma once

#include "commands/build/scope.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirkelvm {
namespace data_disk {

struct CreateArgs {
    std::string config;
    std::vector<std::string> env;
    std::optional<std::string> vars;

    std::string debug() const;
};

/// Reads the configuration of a data disk, which may hold nothing outside /var.
Config read_config(const std::string& path, const Environments& env);

/// Builds a disk for /var, on which nothing is measured. As a stage of an image, it fills the /var that is mounted
/// there instead. Needs root.
void create(const CreateArgs& args, const std::optional<build::ImageStage>& image);

} // namespace data_disk

using DataDiskCommand = std::variant<data_disk::CreateArgs>;

void run_data_disk_command(const DataDiskCommand& command);

} // namespace mirkelvm
