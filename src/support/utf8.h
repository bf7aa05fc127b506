#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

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
std::string encode_utf8(char32_t code);

/// The characters of a text, decoded as they are walked.
struct Characters {
    using value_type = Character;
    using difference_type = std::ptrdiff_t;

    std::string_view rest;

    Characters begin() const { return *this; }
    static std::default_sentinel_t end() { return {}; }
    bool operator==(std::default_sentinel_t /*end*/) const { return rest.empty(); }
    Character operator*() const { return first_character(rest); }
    void operator++(int) { ++*this; }

    Characters& operator++() {
        rest.remove_prefix(first_character(rest).bytes.size());
        return *this;
    }
};

inline Characters characters(std::string_view text) {
    return {text};
}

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
