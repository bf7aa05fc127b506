/*
 * Byte-level helpers for text that do not depend on the locale. The pieces from `split` are views
 * into the caller's text and last no longer than it does, and input that cannot be accepted ends
 * in `fail`.
 */
#include "support/text.h"

#include "support/error.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace support {

bool is_alphanumeric_or(std::string_view text, std::string_view others) {
    return std::ranges::all_of(text, [&](char c) { return is_letter(c) || is_digit(c) || contains(others, c); });
}

std::string ascii_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::size_t find(std::string_view text, std::string_view part) {
    const void* match = ::memmem(text.data(), text.size(), part.data(), part.size());
    return match != nullptr ? static_cast<const char*>(match) - text.data() : std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // What follows the last separator is a piece too: "a,b," gives "a", "b" and "", and an empty
    // text gives one empty piece.
    pieces.push_back(text);
    return pieces;
}

std::uint64_t parse_decimal(std::string_view text, std::uint64_t largest) {
    if (text.empty()) {
        fail("cannot parse integer from empty string");
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    // A lone "+" is empty by now and a second sign is no digit, so "+", "++1" and "-1" stop here.
    // That leaves overflow as the one way for `from_chars` to fail.
    if (text.empty() || !std::ranges::all_of(text, is_digit)) {
        fail("invalid digit found in string");
    }
    std::uint64_t number = 0;
    // 300 fits in 64 bits but not in an 8-bit type, whose `largest` is 255.
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc{} || number > largest) {
        fail("number too large to fit in target type");
    }
    return number;
}

const char* c_string(const std::string& text) {
    if (contains(text, '\0')) {
        fail("{} contains a NUL byte", quote(text));
    }
    return text.c_str();
}

} // namespace support
