/*
 * Declares the host name check, its errors, and a type that can hold only text that passed it.
 * Callers that need no object can use `valid_hostname` alone.
 */
#pragma once

#include "support/error.h"

#include <string>
#include <string_view>

namespace mirkel_core {

struct HostnameValidationError : support::EnumError<HostnameValidationError> {
    using EnumError::EnumError;

    static constexpr Case<> Empty{"Empty", "hostname is empty"};
    static constexpr Case<> InvalidCharacter{"InvalidCharacter", "hostname contains invalid character"};
    // Carries the actual length in bytes. The limit in the message is written out, so it must
    // change together with the constant that the check uses; the same holds for `LabelIsTooLong`.
    static constexpr Case<std::size_t> HostnameTooLong{"HostnameTooLong", "hostname longer than 253 characters: {}"};
    static constexpr Case<> LabelIsEmpty{"LabelIsEmpty", "hostname label is empty"};
    static constexpr Case<> LabelEndsWithDash{"LabelEndsWithDash", "hostname label ends with '-'"};
    static constexpr Case<> LabelStartsWithDash{"LabelStartsWithDash", "hostname label starts with '-'"};
    static constexpr Case<std::size_t> LabelIsTooLong{"LabelIsTooLong", "hostname label longer than 63 characters: {}"};
};

/// Throws `HostnameValidationError` unless `text` is a host name.
void valid_hostname(std::string_view text);

class Hostname {
public:
    static Hostname from_str(std::string_view text);
    const std::string& to_string() const { return text_; }

private:
    // Does no check itself; it is private so that `from_str` remains the way in from text.
    explicit Hostname(std::string_view text) : text_(text) {}

    std::string text_;
};

} // namespace mirkel_core
