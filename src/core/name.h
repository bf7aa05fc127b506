/*
 * Makes the rule for a name part of its type. A validator supplies a length limit and a pattern,
 * `Name<V>::from_str` passes both to `validate_name`, and the checked text is then read through
 * `to_string`. Names under different validators are different types and do not mix.
 */
#pragma once

#include "support/error.h"

#include <compare>
#include <string>
#include <string_view>

namespace mirkel_core {

struct NameError : support::EnumError<NameError> {
    using EnumError::EnumError;

    // The limit goes first, then the length found; both have the same type.
    static constexpr Case<std::size_t, std::size_t> TooLong{"TooLong",
                                                            "the maximum name length is {} but {} characters found"};
    static constexpr Case<> Empty{"Empty", "name is empty"};
    static constexpr Case<> Invalid{"Invalid", "invalid name"};
};

/// The rule for one sort of name.
template <class V>
concept NameValidator = requires {
    std::size_t{V::max_length};
    std::string_view{V::get_regex()};
};

// The first and last characters must be separate letters or digits, so the shortest name has two:
// "ab" and "a b" pass, "a" and "-ab" do not.
struct RoleNameValidator {
    static constexpr std::size_t max_length = 64;
    static std::string_view get_regex() { return "^[a-zA-Z0-9]+[a-zA-Z0-9-_ ]*[a-zA-Z0-9]+$"; }
};

// Follows the role pattern, so a change there changes this rule too; only the limit differs.
struct OrganizationNameValidator {
    static constexpr std::size_t max_length = 100;
    static std::string_view get_regex() { return RoleNameValidator::get_regex(); }
};

struct SubjectNameValidator {
    static constexpr std::size_t max_length = 64;
    static std::string_view get_regex() { return "^[a-zA-Z0-9|@]+$"; }
};

struct EmailNameValidator {
    static constexpr std::size_t max_length = 64;
    static std::string_view get_regex() { return "^[a-zA-Z][a-zA-Z0-9 ]+$"; }
};

/// A copy of `text` if it is a name of that length and pattern. Throws `NameError`.
std::string validate_name(std::string_view text, std::size_t max_length, std::string_view regex);

/// A text that has passed the rule `V`.
template <NameValidator V>
class Name {
public:
    static Name from_str(std::string_view text) { return Name(validate_name(text, V::max_length, V::get_regex())); }
    const std::string& to_string() const { return text_; }

    // Compares the text, which lets names serve as map keys. Case counts: "Admin" and "admin" are
    // two names.
    auto operator<=>(const Name&) const = default;

private:
    // Private, so that new text has to come in through `from_str` and its checks.
    explicit Name(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

} // namespace mirkel_core
