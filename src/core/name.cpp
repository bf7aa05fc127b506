/*
 * Checks a name against the limit and pattern it is given.
 */
#include "core/name.h"

#include "support/pattern.h"

namespace mirkel_core {

std::string validate_name(std::string_view text, std::size_t max_length, std::string_view regex) {
    // Counts bytes, and comes first so that overlong text never reaches the pattern matcher.
    if (text.size() > max_length) {
        throw NameError(NameError::TooLong, max_length, text.size());
    }
    if (text.empty()) {
        throw NameError(NameError::Empty);
    }
    if (!support::Pattern(regex).matches_whole(text)) {
        throw NameError(NameError::Invalid);
    }
    return std::string(text);
}

} // namespace mirkel_core
