/*
 * Names the reasons for refusing a file path; apart from `PathTooLong` the cases carry no value,
 * so their messages do not show what was refused.
 */
#pragma once

#include "support/error.h"

#include <cstdint>

namespace mirkel_core {

struct PathValidationError : support::EnumError<PathValidationError> {
    using EnumError::EnumError;

    static constexpr Case<> InvalidCharacters{"InvalidCharacters", "file path contains invalid characters"};
    static constexpr Case<> IsNotCanonicalPath{"IsNotCanonicalPath", "file path is not canonical"};
    static constexpr Case<> IsNotAbsolutePath{"IsNotAbsolutePath", "file path is not absolute"};
    static constexpr Case<std::uint64_t> PathTooLong{"PathTooLong", "file path is too long: {}"};
};

} // namespace mirkel_core
