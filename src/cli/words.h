#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirkelvm {

/// Splits a line by the quoting rules of a POSIX shell, without variables, patterns or operators.
/// Throws if a quote is not closed.
std::vector<std::string> split_words(std::string_view line);

} // namespace mirkelvm
