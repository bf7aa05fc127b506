#pragma once

// What makes a deployment one server's own: its key material, and the configuration of its measurement daemon.

#include "commands/server/deployment_create.h"
#include "engine/tree/dir.h"
#include "engine/tree/file.h"
#include "support/log.h"

namespace mirkelvm::deployment {

inline constexpr support::Logger create_logger("mirkelvm::commands::server::deployment::create");

/// Makes `pki_dir` and lets the toolchain's script fill it. What the script prints may be secret, and is dropped.
void generate_pki(const std::string& pki_dir, ObjectId server, ObjectId deployment);

/// Writes trovand.yaml into `pki_dir`.
void generate_trovand_conf(const std::string& pki_dir, const CreateArgs& args);

std::vector<Dir> default_directories();
std::vector<File> default_files(const std::string& pki_dir, const std::optional<std::string>& appraiser_ca,
                                bool with_kalvo);

} // namespace mirkelvm::deployment
