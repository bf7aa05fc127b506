#include "cli/suggestion.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace mirkelvm {
namespace {

constexpr std::size_t most_typos = 2;

std::size_t edit_distance(const std::string& from, const std::string& to) {
    std::vector<std::size_t> row(to.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (const char c : from) {
        std::size_t diagonal = row[0]++;
        for (std::size_t i = 1; i < row.size(); ++i) {
            const std::size_t best = std::min({row[i] + 1, row[i - 1] + 1, diagonal + (c == to[i - 1] ? 0 : 1)});
            diagonal = std::exchange(row[i], best);
        }
    }
    return row.back();
}

} // namespace

std::optional<std::string> closest_match(const std::string& word, const std::vector<std::string>& candidates) {
    std::optional<std::string> closest;
    std::size_t least = most_typos + 1;
    for (const std::string& candidate : candidates) {
        // Abbreviations are not accepted, but they are a strong hint.
        const bool abbreviates = word.size() > most_typos && candidate.starts_with(word);
        const std::size_t distance = abbreviates ? 1 : edit_distance(word, candidate);
        if (distance < least && distance < word.size()) {
            closest = candidate;
            least = distance;
        }
    }
    return closest;
}

} // namespace mirkelvm
