#pragma once

// The owners of the built-in files. An image, its deployment and its data disk must agree on them.

#include <cstdint>

namespace mirkelvm::account {

// Each is a user and the group of the same number.
inline constexpr std::uint32_t root = 0;
inline constexpr std::uint32_t audit = 1;
inline constexpr std::uint32_t trovand = 2;

/// The group that may read the daemons' logs.
inline constexpr std::uint32_t log_group = 9;

} // namespace mirkelvm::account
