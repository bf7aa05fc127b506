#pragma once

#include <optional>
#include <string>

namespace support {

/// The value of a variable that is set and not empty.
std::optional<std::string> find_variable(const char* name);

/// The value of a variable, which may be empty. Fails if it is not set or not UTF-8.
std::string require_variable(const char* name);

} // namespace support
