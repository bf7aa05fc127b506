#pragma once

#include "commands/cli_data.h"
#include "engine/tree/defaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm::image::version {

struct CreateArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> image;
    std::string config;
    std::string name;
    std::vector<std::string> env;
    AuditDaemon audit;
    /// In MiB, like `deployfs_size`.
    std::optional<std::uint64_t> rootfs_size;
    bool static_resolv;

    // For the deployment partition, which `deployment_config` asks for.
    std::optional<ObjectId> server;
    std::string appraiser;
    std::uint16_t appraiser_port;
    std::optional<std::string> appraiser_ca;
    std::optional<std::string> deployment_config;
    std::optional<std::uint64_t> deployfs_size;
    bool no_kalvo;

    /// Asks for a data partition.
    std::optional<std::string> data_config;
    std::optional<std::string> vars;

    std::string debug() const;
};

/// Builds and measures a bootable disk and uploads its version; then fills the deployment and data partitions, if
/// asked to. Nothing is rolled back after a failure. Needs root.
void create(const CreateArgs& args, const CliData& data);

} // namespace mirkelvm::image::version
