#pragma once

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

/// Builds a disk for /var, on which nothing is measured. Given the `mount_root` of an image, it fills the /var that is
/// mounted there instead. Needs root.
void create(const CreateArgs& args, const std::optional<std::string>& mount_root);

} // namespace data_disk

using DataDiskCommand = std::variant<data_disk::CreateArgs>;

void run_data_disk_command(const DataDiskCommand& command);

} // namespace mirkelvm
