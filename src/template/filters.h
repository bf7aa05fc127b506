#pragma once

#include "template/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace templating {

/// The one filter whose input may be missing.
inline constexpr std::string_view default_filter = "default";

/// What is wrong with calling a filter with that many arguments, if anything.
std::optional<std::string> check_filter_call(std::string_view name, std::size_t argument_count);

/// About how much work a checked call does.
std::size_t filter_work(std::string_view name, const List& operands);

/// Runs a checked call. `operands` are the input and then the arguments.
Value apply_filter(std::string_view name, const List& operands);

} // namespace templating
