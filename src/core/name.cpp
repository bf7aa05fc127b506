#include "core/name.h"

#include <re2/re2.h>

namespace mirkel_core {

std::string validate_name(std::string_view text, std::size_t max_length, std::string_view regex) {
    if (text.size() > max_length) {
        throw NameError(NameError::TooLong, max_length, text.size());
    }
    if (text.empty()) {
        throw NameError(NameError::Empty);
    }
    if (!RE2::FullMatch(text, RE2(regex))) {
        throw NameError(NameError::Invalid);
    }
    return std::string(text);
}

} // namespace mirkel_core
