/*
 * Turns a body of bytes into UTF-8 text. The character set comes from a leading byte-order mark,
 * which is dropped, or else from the content type, and iconv then converts piece by piece. Names
 * that iconv does not know, or that hold unexpected characters, fall back to a lossy reading as
 * UTF-8, so bad input yields replacement characters and not an error.
 */
#include "http/charset.h"

#include "support/owned.h"
#include "support/text.h"
#include "support/utf8.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace http {
namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 3> byte_order_marks{{
    {"\xEF\xBB\xBF", "utf-8"},
    {"\xFF\xFE", "utf-16le"},
    {"\xFE\xFF", "utf-16be"},
}};

// The first charset parameter wins: `text/html; Charset="UTF-8"` is lowered, split at ";", trimmed
// and stripped of quotes to give utf-8.
std::string declared_charset(std::string_view content_type) {
    constexpr std::string_view key = "charset=";
    const std::string lowered = support::ascii_lower(content_type);
    for (const std::string_view parameter : support::split(lowered, ';')) {
        if (const std::string_view trimmed = support::trim(parameter); trimmed.starts_with(key)) {
            std::string name(trimmed.substr(key.size()));
            std::erase(name, '"');
            // On the web these names stand for their superset.
            return name == "iso-8859-1" || name == "latin1" || name == "us-ascii" ? "windows-1252" : name;
        }
    }
    return "utf-8";
}

std::string convert(std::string_view body, const std::string& charset) {
    // The character check also keeps out iconv suffixes such as "//IGNORE", which would change how
    // errors are handled.
    if (charset == "utf-8" || charset.empty() || !support::is_alphanumeric_or(charset, "-_")) {
        return support::utf8_lossy(body);
    }
    iconv_t converter = ::iconv_open("UTF-8", charset.c_str());
    if (reinterpret_cast<std::intptr_t>(converter) == -1) {
        return support::utf8_lossy(body);
    }
    const support::Owned<void, ::iconv_close> owned(converter);

    std::string text;
    char* input = const_cast<char*>(body.data());
    std::size_t input_left = body.size();
    while (input_left > 0) {
        std::array<char, 4096> buffer;
        char* output = buffer.data();
        std::size_t output_left = buffer.size();
        // E2BIG only means that the buffer is full; the next round goes on from where `input` now
        // stands.
        const bool undecodable =
            ::iconv(converter, &input, &input_left, &output, &output_left) == SIZE_MAX && errno != E2BIG;
        text.append(buffer.data(), output);
        if (undecodable && input_left > 0) {
            // Skips one UTF-16 code unit or one byte. A lone last byte of UTF-16 gives min(2, 1) =
            // 1, so `input_left` cannot wrap below zero.
            const std::size_t unit = std::min<std::size_t>(charset.starts_with("utf-16") ? 2 : 1, input_left);
            text += support::replacement_character;
            input += unit;
            input_left -= unit;
        }
    }
    return text;
}

} // namespace

std::string decode_text(std::string_view body, std::string_view content_type) {
    for (const auto& [mark, charset] : byte_order_marks) {
        if (body.starts_with(mark)) {
            return convert(body.substr(mark.size()), charset);
        }
    }
    return convert(body, declared_charset(content_type));
}

} // namespace http
