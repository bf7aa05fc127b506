#pragma once

#include "core/sha256.h"
#include "document/value.h"

#include <compare>
#include <string>

namespace mirkel_core {

/// What a Kalvo digest was taken of: a file, or a region of memory that is none.
struct ObjectType {
    /// In the order in which they sort.
    enum class Kind { Path, VdsoRegion, HeapRegion, StackRegion, AnonymousRegion };

    Kind kind;
    /// Empty for a region.
    std::string path{};

    /// The path, or the name of the region in brackets.
    std::string get_name() const;
    std::string to_string() const { return get_name(); }

    static ObjectType decode(const document::Value& value);

    std::strong_ordering operator<=>(const ObjectType& other) const;
    bool operator==(const ObjectType& other) const { return std::is_eq(*this <=> other); }
};

struct ObjectHash {
    ObjectType object_type;
    Sha256Digest sha256;

    std::string to_string() const;
    std::string debug() const;
};

} // namespace mirkel_core
