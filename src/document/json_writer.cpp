/*
 * Turns a Value tree into JSON text. write_json makes one writer for each call; its write
 * overloads and write_all call each other down the tree and append to a shared string, while
 * depth_ follows the nesting for the indentation.
 */
#include "document/json.h"

namespace document {
namespace {

class JsonWriter {
public:
    explicit JsonWriter(Layout layout) : pretty_(layout == Layout::Pretty) {}

    void write(const Value& value) {
        switch (value.kind) {
        case Value::Kind::Null:
            text_ += "null";
            break;
        case Value::Kind::Boolean:
            text_ += value.as_boolean() ? "true" : "false";
            break;
        case Value::Kind::Unsigned:
        case Value::Kind::Negative:
        case Value::Kind::Float:
            text_ += value.text;
            break;
        case Value::Kind::String:
            write_string(value.text);
            break;
        case Value::Kind::Array:
            write_all('[', value.items, ']');
            break;
        case Value::Kind::Object:
            write_all('{', value.members, '}');
            break;
        }
    }

    std::string take_text() { return std::move(text_); }

private:
    void write(const Member& member) {
        write(member.key);
        text_ += pretty_ ? ": " : ":";
        write(member.value);
    }

    // The first entry is told by its address, so commas stand only between entries. The last break
    // comes after depth_ has dropped, which lines the closing bracket up with the line that opened
    // it. An empty container gets no break and stays [] or {}.
    void write_all(char opening, const auto& entries, char closing) {
        text_ += opening;
        ++depth_;
        for (const auto& entry : entries) {
            if (&entry != &entries.front()) {
                text_ += ',';
            }
            break_line();
            write(entry);
        }
        --depth_;
        if (!entries.empty()) {
            break_line();
        }
        text_ += closing;
    }

    void break_line() {
        if (pretty_) {
            text_.append("\n").append(2 * depth_, ' ');
        }
    }

    void write_string(std::string_view content) {
        // A character and its escape letter share an index: a line feed is at 4 in both strings,
        // so it becomes a backslash and n.
        constexpr std::string_view escaped = "\"\\\b\t\n\f\r";
        constexpr std::string_view escapes = "\"\\btnfr";

        text_ += '"';
        for (const char c : content) {
            // Where char is signed, a UTF-8 byte such as 0xc3 would be negative without the cast
            // and pass for a control character.
            if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') {
                text_ += c;
            } else if (const auto index = escaped.find(c); index != std::string_view::npos) {
                text_ += {'\\', escapes[index]};
            } else {
                text_ += fmt::format("\\u{:04x}", int{c});
            }
        }
        text_ += '"';
    }

    bool pretty_;
    std::size_t depth_ = 0;
    std::string text_;
};

} // namespace

std::string write_json(const Value& value, Layout layout) {
    JsonWriter writer(layout);
    writer.write(value);
    return writer.take_text();
}

} // namespace document
