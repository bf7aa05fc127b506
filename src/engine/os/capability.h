#pragma once

#include <cstdint>
#include <string_view>

namespace mirkelvm {

/// A Linux capability.
struct Capability {
    /// Its bit in a capability set.
    std::uint32_t number;

    /// From a name such as "cap_chown".
    static Capability from_str(std::string_view name);
};

} // namespace mirkelvm
