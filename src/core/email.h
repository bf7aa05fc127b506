/*
 * Declares the e-mail address record, the errors of its validation, and the functions that check
 * and parse typed text. Parsing yields a record whose address has passed the check, while reading
 * a record from a document does not run it.
 */
#pragma once

#include "core/hostname.h"
#include "core/name.h"
#include "document/record.h"

#include <optional>
#include <string>

namespace mirkel_core {

// The first rule that is broken decides the case, so an address with several faults reports one of
// them.
struct EmailAddressValidationError : support::EnumError<EmailAddressValidationError> {
    using EnumError::EnumError;

    static constexpr Case<> Empty{"Empty", "email address is empty"};
    static constexpr Case<> TooLong{"TooLong", "email address is too long"};
    // Carries the host name error, whose own message fills the placeholder.
    static constexpr Case<HostnameValidationError> HostnameError{"HostnameError",
                                                                 "hostname of email address is not valid: {}"};
    // Also thrown when the text after '<' does not end with '>'.
    static constexpr Case<> LocalPartInvalidCharacter{"LocalPartInvalidCharacter",
                                                      "email address contains invalid character"};
    static constexpr Case<> LocalPartTooLong{"LocalPartTooLong", "local part of email address is too long"};
    static constexpr Case<> MissingAtSign{"MissingAtSign", "email address is missing '@'"};
    static constexpr Case<> LeadingDot{"LeadingDot", "email address cannot start with '.'"};
    static constexpr Case<> TrailingDot{"TrailingDot", "email address local part cannot end with '.'"};
    static constexpr Case<> ConsecutiveDots{"ConsecutiveDots", "email address cannot have consecutive '.' characters"};
    // Stands for every `NameError` of the display name; which rule the name broke is not passed
    // on.
    static constexpr Case<> InvalidName{"InvalidName", "email address has invalid subject name"};
};

struct EmailAddress {
    /// Checked when it is typed; taken as it is from a record.
    std::string address;
    // Absent when the parsed text has no '<'.
    std::optional<Name<EmailNameValidator>> name;

    static auto describe() {
        using namespace document;
        return record("EmailAddress", required("address", &EmailAddress::address),
                      optional("name", &EmailAddress::name));
    }
};

/// Throws `EmailAddressValidationError` unless `text` is an address without a display name.
void valid_email_address(std::string_view text);

/// Reads `jo@example.com` or `Jo <jo@example.com>`. Throws `EmailAddressValidationError`.
EmailAddress parse_email_str(std::string_view text);

} // namespace mirkel_core
