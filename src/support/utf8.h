#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

inline constexpr std::string_view replacement_character = "\uFFFD";

/// One character of a text, or one invalid sequence (which has the code of U+FFFD).
struct Character {
    char32_t code;
    std::string_view bytes;
    bool valid;
};

/// The first character of a text that is not empty.
Character first_character(std::string_view text);
std::vector<Character> characters(std::string_view text);
std::string encode_utf8(char32_t code);

bool is_utf8(std::string_view text);

/// The text with U+FFFD in place of every invalid sequence.
std::string utf8_lossy(std::string_view text);

constexpr bool is_control(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

/// Unicode's White_Space property, which the trimming functions go by.
bool is_white_space(char32_t code);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);

} // namespace support
