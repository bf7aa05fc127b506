#pragma once

#include "support/bytes.h"

#include <string>
#include <string_view>

namespace support {

inline constexpr std::string_view lower_hex_digits = "0123456789abcdef";
inline constexpr std::string_view hex_digits = "0123456789abcdefABCDEF";

/// Lower-case digits, two a byte.
std::string encode_hex(ByteView bytes);

/// Takes digits of either case.
Bytes decode_hex(std::string_view text);

/// RFC 4648 with the standard alphabet and padding.
std::string encode_base64(ByteView bytes);

/// Takes only the canonical form: the one text that `encode_base64` gives for the bytes.
Bytes decode_base64(std::string_view text);

/// Writes every byte for which `keep` is false as "%" and two digits.
std::string percent_encode(std::string_view text, bool (*keep)(char));

/// Turns each "%" with two hexadecimal digits back into its byte, and leaves any other "%" as it is.
std::string percent_decode(std::string_view text);

} // namespace support
