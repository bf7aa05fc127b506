#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// ASCII classes. Unlike <cctype>, they do not follow the locale.
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

/// Whether every byte is an ASCII letter, a digit or one of `others`.
bool is_alphanumeric_or(std::string_view text, std::string_view others);

std::string ascii_lower(std::string_view text);

/// Like `text.find(part)`, but in linear time whatever the two hold.
std::size_t find(std::string_view text, std::string_view part);

/// The pieces between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

/// Reads decimal digits after an optional "+", and nothing else.
std::uint64_t parse_decimal(std::string_view text, std::uint64_t largest);

template <std::unsigned_integral T>
T parse_decimal(std::string_view text) {
    return static_cast<T>(parse_decimal(text, std::numeric_limits<T>::max()));
}

/// The text for a C interface, which would silently cut it at a NUL byte. Such a text is refused.
const char* c_string(const std::string& text);

} // namespace support
