#include "support/encoding.h"

#include "support/error.h"
#include "support/text.h"

namespace support {
namespace {

constexpr std::string_view base64_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned hex_digit_at(std::string_view text, std::size_t index) {
    const char c = text[index];
    if (is_digit(c)) {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    if (lower < 'a' || lower > 'f') {
        fail("Invalid character '{}' at position {}", c, index);
    }
    return lower - 'a' + 10;
}

[[noreturn]] void refuse_symbol(std::string_view text, std::size_t offset) {
    fail("Invalid symbol {}, offset {}.", unsigned{as_bytes(text)[offset]}, offset);
}

void check_padding(std::string_view text, std::size_t symbols) {
    const std::size_t last_group = symbols % 4;
    const std::size_t padded_size = last_group < 2 ? symbols : symbols + 4 - last_group;
    if (text.size() > padded_size) {
        refuse_symbol(text, padded_size);
    }
    if (last_group == 1) {
        fail("Invalid input length: {}", text.size());
    }
    if (text.size() < padded_size) {
        fail("Invalid padding");
    }
}

} // namespace

std::string encode_hex(ByteView bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += lower_hex_digits[byte >> 4];
        text += lower_hex_digits[byte & 0xF];
    }
    return text;
}

Bytes decode_hex(std::string_view text) {
    if (text.size() % 2 != 0) {
        fail("Odd number of digits");
    }
    Bytes bytes(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | hex_digit_at(text, i));
    }
    return bytes;
}

std::string encode_base64(ByteView bytes) {
    std::string text;
    unsigned pending = 0;
    unsigned pending_bits = 0;
    for (const std::uint8_t byte : bytes) {
        pending = pending << 8 | byte;
        for (pending_bits += 8; pending_bits >= 6; pending_bits -= 6) {
            text += base64_alphabet[pending >> (pending_bits - 6) & 0x3F];
        }
    }
    if (pending_bits > 0) {
        text += base64_alphabet[pending << (6 - pending_bits) & 0x3F];
    }
    return text.append((4 - text.size() % 4) % 4, '=');
}

Bytes decode_base64(std::string_view text) {
    const std::size_t symbols = text.find_last_not_of('=') + 1;
    Bytes bytes;
    unsigned pending = 0;
    unsigned pending_bits = 0;
    for (std::size_t offset = 0; offset < symbols; ++offset) {
        const std::size_t value = base64_alphabet.find(text[offset]);
        if (value == std::string_view::npos) {
            refuse_symbol(text, offset);
        }
        pending = pending << 6 | static_cast<unsigned>(value);
        pending_bits += 6;
        if (pending_bits >= 8) {
            pending_bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(pending >> pending_bits));
            pending &= (1U << pending_bits) - 1;
        }
    }
    check_padding(text, symbols);
    if (pending != 0) {
        fail("Invalid last symbol {}, offset {}.", int{text[symbols - 1]}, symbols - 1);
    }
    return bytes;
}

std::string percent_encode(std::string_view text, bool (*keep)(char)) {
    std::string result;
    for (const char c : text) {
        result += keep(c) ? std::string{c} : fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return result;
}

std::string percent_decode(std::string_view text) {
    const auto is_hex = [](char c) { return hex_digits.find(c) != std::string_view::npos; };
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && is_hex(text[at + 1]) && is_hex(text[at + 2])) {
            result += static_cast<char>(decode_hex(text.substr(at + 1, 2))[0]);
            at += 2;
        } else {
            result += text[at];
        }
    }
    return result;
}

} // namespace support
