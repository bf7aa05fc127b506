/*
 * Checks e-mail addresses and reads them with or without a display name. `parse_email_str` first
 * takes off the name and the angle brackets, then gives the bare address to `valid_email_address`,
 * which checks the domain before the local part. Failures of the host name and display name checks
 * are turned into this module's own error.
 */
#include "core/email.h"

#include "support/text.h"
#include "support/utf8.h"

namespace mirkel_core {
namespace {

using Fault = EmailAddressValidationError;

// A local part of 64, the '@' and a host name of 253 add up to 318, counted in bytes.
constexpr std::size_t longest_address = 318;
constexpr std::size_t longest_local_part = 64;

void check_domain(std::string_view domain) {
    try {
        // Comes before the host name check so that a second '@' is reported as an invalid
        // character even in a domain that is also too long.
        if (support::contains(domain, '@')) {
            throw HostnameValidationError(HostnameValidationError::InvalidCharacter);
        }
        valid_hostname(domain);
    } catch (const HostnameValidationError& error) {
        throw Fault(Fault::HostnameError, error);
    }
}

void check_local_part(std::string_view local) {
    if (local.size() > longest_local_part) {
        throw Fault(Fault::LocalPartTooLong);
    }
    if (!support::is_alphanumeric_or(local, "-._")) {
        throw Fault(Fault::LocalPartInvalidCharacter);
    }
    if (local.starts_with('.')) {
        throw Fault(Fault::LeadingDot);
    }
    if (local.ends_with('.')) {
        throw Fault(Fault::TrailingDot);
    }
    if (local.find("..") != std::string_view::npos) {
        throw Fault(Fault::ConsecutiveDots);
    }
}

Name<EmailNameValidator> parse_display_name(std::string_view text) {
    try {
        return Name<EmailNameValidator>::from_str(support::trim(text));
    } catch (const NameError&) {
        throw Fault(Fault::InvalidName);
    }
}

} // namespace

void valid_email_address(std::string_view text) {
    if (text.empty()) {
        throw Fault(Fault::Empty);
    }
    if (text.size() > longest_address) {
        throw Fault(Fault::TooLong);
    }
    // Splits at the first '@', so `a@b@c` has the domain `b@c` and is refused there.
    const std::size_t at_sign = text.find('@');
    if (at_sign == std::string_view::npos) {
        throw Fault(Fault::MissingAtSign);
    }
    check_domain(text.substr(at_sign + 1));
    check_local_part(text.substr(0, at_sign));
}

EmailAddress parse_email_str(std::string_view text) {
    const auto pieces = support::split(text, '<');
    std::string_view address = text;
    std::optional<Name<EmailNameValidator>> name;
    if (pieces.size() > 1) {
        name = parse_display_name(pieces[0]);
        address = pieces[1];
        if (address.ends_with('>')) {
            address.remove_suffix(1);
        } else if (!address.empty()) {
            // Text after '<' must end with '>'. Empty text passes on, to be reported as `Empty`
            // below.
            throw Fault(Fault::LocalPartInvalidCharacter);
        }
    }
    valid_email_address(address);
    return {std::string(address), std::move(name)};
}

} // namespace mirkel_core
