#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mirkelvm {

/// The candidate that `word` was most likely meant to be, if any is close.
std::optional<std::string> closest_match(const std::string& word, const std::vector<std::string>& candidates);

} // namespace mirkelvm
