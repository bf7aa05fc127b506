#pragma once

// Every value has a display text, which `{}` prints, and a debug text for diagnostics.

#include <fmt/format.h>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

template <class T>
concept Displayable = requires(const T& value) { std::string_view(value.to_string()); };

/// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string quote(std::string_view text);

template <class T>
std::string debug_text(const T& value) {
    if constexpr (requires { value.debug(); }) {
        return value.debug();
    } else if constexpr (std::convertible_to<T, std::string_view>) {
        return quote(value);
    } else {
        return fmt::format("{}", value);
    }
}

template <class T>
std::string debug_text(const std::optional<T>& value) {
    return value ? "Some(" + debug_text(*value) + ")" : "None";
}

/// The debug texts of `values`, separated by a comma and a blank.
std::string debug_list(const auto& values) {
    std::string list;
    for (const auto& value : values) {
        list += (list.empty() ? "" : ", ") + debug_text(value);
    }
    return list;
}

template <class T>
std::string debug_text(const std::vector<T>& values) {
    return fmt::format("[{}]", debug_list(values));
}

/// `Name(a, b)`, or the bare name without data.
std::string debug_tuple(std::string_view name, std::initializer_list<std::string> data);

struct DebugField {
    DebugField(std::string_view name, const auto& value) : text(fmt::format("{}: {}", name, debug_text(value))) {}
    const std::string& debug() const { return text; }

    std::string text;
};

/// `Name { a: 1, b: 2 }`.
std::string debug_record(std::string_view name, std::initializer_list<DebugField> fields);

} // namespace support

template <support::Displayable T>
struct fmt::formatter<T> : fmt::formatter<std::string_view> {
    auto format(const T& value, fmt::format_context& context) const {
        return fmt::formatter<std::string_view>::format(value.to_string(), context);
    }
};
