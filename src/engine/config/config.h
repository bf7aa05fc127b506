#pragma once

#include "document/tagged.h"
#include "engine/tree/dir.h"
#include "engine/tree/file.h"

#include <string>
#include <variant>
#include <vector>

namespace mirkelvm {

/// The names given with `--env`, in their order.
using Environments = std::vector<std::string>;

// The values of a disk are read more strictly than others: `path: 2024` is no path.
std::string read_disk_path(const document::Value& value);
std::uint64_t read_disk_size(const document::Value& value);

/// The disk to build on.
struct ConfigDisk {
    struct Raw {
        std::string path;
        std::uint64_t size_mib;

        static auto describe() {
            using namespace document;
            return record("variant ConfigDisk::Raw", required<read_disk_path>("path", &Raw::path),
                          required<read_disk_size>("size_mib", &Raw::size_mib));
        }
    };

    struct Device {
        std::string path;

        static auto describe() {
            using namespace document;
            return record("variant ConfigDisk::Device", required<read_disk_path>("path", &Device::path));
        }
    };

    std::variant<Raw, Device> value;

    static auto describe() {
        return document::tagged("ConfigDisk", "type", &ConfigDisk::value, {"raw", "device"}).also_by_index();
    }
};

struct EnvironmentDisk {
    /// Empty for a default disk.
    Environments environments;
    ConfigDisk disk;

    static auto describe() {
        using namespace document;
        return record("EnvironmentDisk", defaulted("environments", &EnvironmentDisk::environments),
                      flattened(&EnvironmentDisk::disk))
            .without_array_form();
    }
};

/// A build configuration.
struct Config {
    std::vector<EnvironmentDisk> disk;
    std::vector<Dir> dirs;
    std::vector<File> files;

    /// The first disk of the first selected environment that has one, else the first default disk, else null.
    const ConfigDisk* get_disk(const Environments& selected) const;

    static auto describe() {
        using namespace document;
        return record("Config", required("disk", &Config::disk), required("dirs", &Config::dirs),
                      required("files", &Config::files))
            .without_array_form();
    }
};

/// Whether a directory or file with these `environments` is part of the build. Without any it always is; with an
/// empty list it never is.
bool takes_part(const std::optional<Environments>& environments, const Environments& selected);

} // namespace mirkelvm
