/*
 * Validates host names: first the whole text for length and characters, then each label between
 * the dots. A `Hostname` is built only after these checks have passed.
 */
#include "core/hostname.h"

#include "support/text.h"

namespace mirkel_core {
namespace {

using Fault = HostnameValidationError;

constexpr std::size_t longest_hostname = 253;
constexpr std::size_t longest_label = 63;

// Relies on `valid_hostname` having checked the characters already, and looks only at the length
// and the ends.
void check_label(std::string_view label) {
    if (label.empty()) {
        throw Fault(Fault::LabelIsEmpty);
    }
    if (label.size() > longest_label) {
        throw Fault(Fault::LabelIsTooLong, label.size());
    }
    if (label.starts_with('-')) {
        throw Fault(Fault::LabelStartsWithDash);
    }
    if (label.ends_with('-')) {
        throw Fault(Fault::LabelEndsWithDash);
    }
}

} // namespace

void valid_hostname(std::string_view text) {
    // Length goes first, so 300 bytes with a space among them report `HostnameTooLong` with 300,
    // not `InvalidCharacter`.
    if (text.size() > longest_hostname) {
        throw Fault(Fault::HostnameTooLong, text.size());
    }
    if (text.empty()) {
        throw Fault(Fault::Empty);
    }
    if (!support::is_alphanumeric_or(text, "-.")) {
        throw Fault(Fault::InvalidCharacter);
    }
    for (const std::string_view label : support::split(text, '.')) {
        check_label(label);
    }
}

Hostname Hostname::from_str(std::string_view text) {
    valid_hostname(text);
    return Hostname(text);
}

} // namespace mirkel_core
