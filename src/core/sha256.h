#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirkel_core {

/// A SHA-256 value. Its text is 64 hexadecimal digits, in lower case only.
struct Sha256Digest {
    std::array<std::uint8_t, 32> bytes{};

    static Sha256Digest from_str(std::string_view text);
    std::string to_string() const;

    bool operator==(const Sha256Digest&) const = default;
};

} // namespace mirkel_core
