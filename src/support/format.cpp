#include "support/format.h"

#include "support/utf8.h"

namespace support {

std::string quote(std::string_view text) {
    constexpr std::string_view escaped = "\"\\\n\r\t";
    constexpr std::string_view escapes = "\"\\nrt";

    std::string result = "\"";
    for (const char c : utf8_lossy(text)) {
        if (const auto index = escaped.find(c); index != std::string_view::npos) {
            result += {'\\', escapes[index]};
        } else if (is_control(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
            result += fmt::format("\\u{{{:x}}}", int{c});
        } else {
            result += c;
        }
    }
    return result + '"';
}

std::string debug_tuple(std::string_view name, std::initializer_list<std::string> data) {
    return data.size() == 0 ? std::string(name) : fmt::format("{}({})", name, fmt::join(data, ", "));
}

std::string debug_record(std::string_view name, std::initializer_list<DebugField> fields) {
    return fmt::format("{} {{ {} }}", name, debug_list(fields));
}

} // namespace support
