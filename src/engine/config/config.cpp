#include "engine/config/config.h"

#include <algorithm>

namespace mirkelvm {

std::string read_disk_path(const document::Value& value) {
    return value.as_string("path string");
}

std::uint64_t read_disk_size(const document::Value& value) {
    return value.as_unsigned(UINT64_MAX, "usize");
}

const ConfigDisk* Config::get_disk(const Environments& selected) const {
    for (const std::string& name : selected) {
        for (const EnvironmentDisk& entry : disk) {
            if (std::ranges::find(entry.environments, name) != entry.environments.end()) {
                return &entry.disk;
            }
        }
    }
    const auto fallback = std::ranges::find_if(disk, [](const auto& entry) { return entry.environments.empty(); });
    return fallback != disk.end() ? &fallback->disk : nullptr;
}

bool takes_part(const std::optional<Environments>& environments, const Environments& selected) {
    return !environments || std::ranges::find_first_of(*environments, selected) != environments->end();
}

} // namespace mirkelvm
