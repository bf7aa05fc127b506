/*
 * Holds IPv4 and IPv6 addresses as raw bytes, read from typed text or from document strings by the
 * same parser.
 */
#pragma once

#include "document/value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirkel_core {

struct Ipv4Address {
    std::array<std::uint8_t, 4> bytes{};

    static Ipv4Address from_str(std::string_view text);
    static Ipv4Address decode(const document::Value& value) { return from_str(value.as_string("IPv4 address")); }
    std::string to_string() const;
};

struct Ipv6Address {
    std::array<std::uint8_t, 16> bytes{};

    static Ipv6Address from_str(std::string_view text);
    static Ipv6Address decode(const document::Value& value) { return from_str(value.as_string("IPv6 address")); }

    /// The canonical form of RFC 5952.
    std::string to_string() const;
};

} // namespace mirkel_core
