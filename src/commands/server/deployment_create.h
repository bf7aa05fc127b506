#pragma once

#include "commands/cli_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm::deployment {

struct CreateArgs {
    std::optional<ObjectId> org;
    std::optional<ObjectId> server;
    std::string appraiser;
    std::uint16_t appraiser_port;
    std::optional<std::string> appraiser_ca;
    std::string config;
    ObjectId version;
    std::vector<std::string> env;
    std::optional<std::string> vars;
    bool no_kalvo;

    std::string debug() const;
};

/// Builds and measures a disk for /usr with fresh key material, and uploads its record. Given the `mount_root` of an
/// image, it fills the /usr that is mounted there instead. Needs root.
void create(const CreateArgs& args, const CliData& data, const std::optional<std::string>& mount_root);

} // namespace mirkelvm::deployment
