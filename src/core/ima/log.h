#pragma once

// The events of the kernel's IMA measurement log.

#include "core/sha256.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace mma {

struct Sha1Digest {
    std::array<std::uint8_t, 20> bytes{};

    std::string to_string() const;
};

using LogDigest = std::variant<Sha1Digest, mirkel_core::Sha256Digest>;

/// The data of an event of the "ima-ng" template.
struct TemplateData {
    LogDigest digest;
    std::string path;

    std::string to_string() const;
};

struct EventRecord {
    std::uint32_t pcr;
    LogDigest template_hash;
    TemplateData template_data;

    std::string to_string() const;
};

} // namespace mma
