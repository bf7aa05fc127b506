#pragma once

#include "commands/build/scope.h"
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

/// Reads the configuration of a deployment, which may hold nothing outside /usr.
Config read_config(const std::string& path, const Environments& env);

/// Builds and measures a disk for /usr with fresh key material, and uploads its record. As a stage of an image, it
/// fills the /usr that is mounted there instead. Needs root.
void create(const CreateArgs& args, const CliData& data, const std::optional<build::ImageStage>& image);

} // namespace mirkelvm::deployment
