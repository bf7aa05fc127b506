#pragma once

#include "document/value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirkel_core {

/// The identifier of a record: 24 hexadecimal digits as text, `{"$oid": digits}` in JSON.
class ObjectId {
public:
    /// A fresh identifier: the time in seconds, then random bytes.
    static ObjectId generate();

    /// Takes digits of either case.
    static ObjectId parse_str(std::string_view text);
    std::string to_string() const;
    std::string debug() const;

    static ObjectId decode(const document::Value& value);
    document::Value encode() const;

    bool operator==(const ObjectId&) const = default;

private:
    ObjectId() = default;

    std::array<std::uint8_t, 12> bytes_{};
};

} // namespace mirkel_core
