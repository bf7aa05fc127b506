/*
 * Decides what an unquoted YAML scalar is. classify tries null, booleans, integers and floats in
 * turn and falls back to a string; resolve_plain_scalar then marks the result as plain and keeps
 * the spelling for every kind.
 */
#include "document/yaml.h"
#include "support/pattern.h"
#include "support/text.h"

#include <algorithm>
#include <charconv>

namespace document {
namespace {

using Kind = Value::Kind;

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, text) != words.end();
}

struct Magnitude {
    std::uint64_t value = 0;
    bool too_large = false;
};

/// Digits in one base: decimal, or after "0x", "0o" or "0b".
std::optional<Magnitude> read_magnitude(std::string_view digits) {
    int base = 10;
    for (const auto& [prefix, prefix_base] : {std::pair{"0x", 16}, {"0o", 8}, {"0b", 2}}) {
        // Once a prefix has set the base, no other is stripped: 0x0b1 is hexadecimal 177, not a
        // binary number.
        if (base == 10 && digits.starts_with(prefix)) {
            base = prefix_base;
            digits.remove_prefix(2);
        }
    }
    Magnitude magnitude;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), magnitude.value, base);
    // The end test refuses leftovers as in 12ab. The error test is needed for a bare 0x, where
    // nothing is left to parse and the end matches. For a number out of range from_chars still
    // passes over all its digits, so it is kept as too large, with a value of 0.
    if (end != digits.end() || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    magnitude.too_large = error == std::errc::result_out_of_range;
    return magnitude;
}

bool is_float(std::string_view text) {
    static const support::Pattern pattern(
        R"([-+]?(\.\d+|\d+(\.\d*)?)([eE][-+]?\d+)?|[-+]?\.(inf|Inf|INF)|\.(nan|NaN|NAN))");
    return pattern.matches_whole(text);
}

Value classify(std::string_view text) {
    if (is_one_of(text, {"", "~", "null", "Null", "NULL"})) {
        return {.kind = Kind::Null};
    }
    if (is_one_of(text, {"true", "True", "TRUE"})) {
        return {.kind = Kind::Boolean, .magnitude = 1};
    }
    if (is_one_of(text, {"false", "False", "FALSE"})) {
        return {.kind = Kind::Boolean};
    }

    // front needs a character, and the empty text has already been returned as null.
    const bool has_sign = support::contains("+-", text.front());
    const std::string_view digits = text.substr(has_sign ? 1 : 0);
    // This also holds for a lone sign, whose digits are empty; read_magnitude and is_float both
    // turn it down, so it stays a string.
    const bool is_decimal = std::ranges::all_of(digits, support::is_digit);
    // 0755 is octal to some readers and decimal to others. For a file mode, neither guess will do.
    if (digits.size() > 1 && digits.starts_with('0') && is_decimal) {
        return {.kind = Kind::String};
    }
    // A sign belongs to decimal digits only: +0x1ed is text.
    if (const auto magnitude = is_decimal || !has_sign ? read_magnitude(digits) : std::nullopt) {
        return {.kind = text.starts_with('-') ? Kind::Negative : Kind::Unsigned,
                .magnitude = magnitude->value,
                .too_large = magnitude->too_large};
    }
    // Floats must come last, because the pattern also matches whole numbers such as 12.
    return {.kind = is_float(text) ? Kind::Float : Kind::String};
}

} // namespace

Value resolve_plain_scalar(std::string_view text) {
    Value value = classify(text);
    value.plain = true;
    // Set even when empty: a null that is plain and has no text is what is_blank looks for.
    value.text = text;
    return value;
}

} // namespace document
