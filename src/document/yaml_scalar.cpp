#include "document/yaml.h"
#include "support/text.h"

#include <re2/re2.h>

#include <algorithm>
#include <charconv>

namespace document {
namespace {

using Kind = Value::Kind;

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, text) != words.end();
}

std::optional<std::uint64_t> read_magnitude(std::string_view digits) {
    int base = 10;
    for (const auto& [prefix, prefix_base] : {std::pair{"0x", 16}, {"0o", 8}, {"0b", 2}}) {
        if (base == 10 && digits.starts_with(prefix)) {
            base = prefix_base;
            digits.remove_prefix(2);
        }
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), magnitude, base);
    return error == std::errc{} && end == digits.end() ? std::optional(magnitude) : std::nullopt;
}

bool is_float(std::string_view text) {
    static const RE2 pattern(R"([-+]?(\.\d+|\d+(\.\d*)?)([eE][-+]?\d+)?|[-+]?\.(inf|Inf|INF)|\.(nan|NaN|NAN))");
    return RE2::FullMatch(text, pattern);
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

    const std::string_view digits = text.substr(support::contains("+-", text.front()) ? 1 : 0);
    // 0755 is octal to some readers and decimal to others. For a file mode, neither guess will do.
    if (digits.size() > 1 && digits.starts_with('0') && std::ranges::all_of(digits, support::is_digit)) {
        return {.kind = Kind::String};
    }
    if (const auto magnitude = read_magnitude(digits)) {
        return {.kind = text.starts_with('-') ? Kind::Negative : Kind::Unsigned, .magnitude = *magnitude};
    }
    return {.kind = is_float(text) ? Kind::Float : Kind::String};
}

} // namespace

Value resolve_plain_scalar(std::string_view text) {
    Value value = classify(text);
    value.plain = true;
    value.text = text;
    return value;
}

} // namespace document
