#pragma once

// The steps that the three commands which build disks have in common. Each logs under its caller's target.

#include "engine/config/config.h"
#include "engine/disk/disk.h"
#include "engine/manifest/ima.h"
#include "engine/manifest/kalvo.h"
#include "support/log.h"

#include <functional>
#include <string>

namespace mirkelvm::build {

/// Runs `build` as root, and then goes back to the invoking user, whatever came of it.
void as_root(const support::Logger& logger, const std::function<void()>& build);

/// `parse_failure` has placeholders for the path and for the fault.
Config read_config(const support::Logger& logger, const std::string& path,
                   std::string_view parse_failure = "Failed to parse YAML config file '{}': {}");

enum class Scheme { Gpt, None };

/// Makes or opens the disk that the configuration names for `env`, then partitions and formats it.
Disk make_disk(const support::Logger& logger, const Config& config, const Environments& env,
               std::vector<Partition> partitions, Scheme scheme);

/// A disk that is one ext4 file system, without a partition table.
Disk make_single_disk(const support::Logger& logger, const Config& config, const Environments& env, std::string label,
                      std::string mount_point);

/// What measures a build.
struct Generators {
    explicit Generators(const support::Logger& logger);

    Processors processors() { return {&kalvo, &ima}; }

    KalvoManifestGenerator kalvo;
    ImaManifestGenerator ima;
};

} // namespace mirkelvm::build
