/*
 * Decodes and encodes UTF-8 one character at a time. `first_character` does all the decoding, and
 * checking, lossy copying and trimming call it directly or by walking `characters`. Even an
 * invalid sequence covers at least one byte, so each walk moves on and ends.
 */
#include "support/utf8.h"

#include <algorithm>

namespace support {

Character first_character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
        return {lead, text.substr(0, 1), true};
    }
    // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 could only begin overlong forms,
    // and leads above 0xF4 would pass U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4) {
        return {U'\uFFFD', text.substr(0, 1), false};
    }

    const std::size_t length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
    // The range of the second byte rules out overlong forms, surrogates and codes past U+10FFFF.
    unsigned low = lead == 0xE0 ? 0xA0 : (lead == 0xF0 ? 0x90 : 0x80);
    unsigned high = lead == 0xED ? 0x9F : (lead == 0xF4 ? 0x8F : 0xBF);
    // Keeps the lead's payload bits: for 0xE2 the mask is 0x7F >> 3 = 0x0F, which leaves 2.
    char32_t code = lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Past the end a zero stands in, which is below `low`, so a truncated character is
        // invalid.
        const unsigned byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (byte < low || byte > high) {
            // The offending byte is left for the next character: E2 82 41 gives one U+FFFD over
            // two bytes, then "A".
            return {U'\uFFFD', text.substr(0, i), false};
        }
        code = code << 6 | (byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {code, text.substr(0, length), true};
}

std::string encode_utf8(char32_t code) {
    if (code < 0x80) {
        return {static_cast<char>(code)};
    }
    const std::size_t length = code < 0x800 ? 2 : (code < 0x10000 ? 3 : 4);
    std::string bytes(length, '\0');
    for (std::size_t i = length - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    // The low byte of the shifted mask holds `length` leading ones: 0xFF00 >> 2 is 0x3FC0, so
    // 0xC0. The cast drops the rest.
    bytes[0] = static_cast<char>(0xFF00U >> length | code);
    return bytes;
}

bool is_utf8(std::string_view text) {
    return std::ranges::all_of(characters(text), &Character::valid);
}

std::string utf8_lossy(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const Character character : characters(text)) {
        result += character.valid ? character.bytes : replacement_character;
    }
    return result;
}

bool is_white_space(char32_t code) {
    constexpr std::u32string_view singles = U" \x85\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
    return (code >= 0x09 && code <= 0x0D) || (code >= 0x2000 && code <= 0x200A) ||
           singles.find(code) != std::u32string_view::npos;
}

std::string_view trim_start(std::string_view text) {
    while (!text.empty() && is_white_space(first_character(text).code)) {
        text.remove_prefix(first_character(text).bytes.size());
    }
    return text;
}

std::string_view trim_end(std::string_view text) {
    // Stays at the start if all is white space, which gives an empty view.
    const auto* end = text.begin();
    for (const Character character : characters(text)) {
        if (!is_white_space(character.code)) {
            end = character.bytes.end();
        }
    }
    return {text.begin(), end};
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

} // namespace support
