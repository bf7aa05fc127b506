#pragma once

// The rules by which the members of every record are found, free of the record's types.

#include "document/value.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace document {

enum class Presence {
    Required,
    Optional,  ///< may be missing from an object, but keeps its place in the array form
    Defaulted, ///< may be missing from an object, and from the end of the array form
    Flattened, ///< has no key: its own members stand among those of the record
};

struct Slot {
    std::string_view key;
    std::string_view alias;
    Presence presence;
    std::function<void(const Value&)> read;
};

struct Shape {
    /// As messages name the record after "struct ".
    std::string_view name;
    bool refuses_unknown_keys = false;
    bool has_array_form = true;
};

/// Hands each member of `value`, in the order written, to its slot.
void read_members(const Value& value, const Shape& shape, std::span<const Slot> slots);

/// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string list_choices(std::span<const std::string_view> choices);

/// "1 element", "2 elements".
std::string count_elements(std::size_t count);

} // namespace document
