#include "document/json.h"
#include "document/tree_builder.h"

#include <nlohmann/json.hpp>

namespace document {
namespace {

using Kind = Value::Kind;

/// How far the parser has read. Its events carry no position, so it is watched through its input.
struct Progress {
    Position last{1, 1};
    Position next{1, 1};

    void pass(char c) {
        last = next;
        next.pass(c);
    }
};

struct WatchedIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    std::string_view::iterator current;
    Progress* progress;

    // The parser would take a NUL byte for the end of the text. Any other control byte is refused, as it should be.
    char operator*() const { return *current == '\0' ? '\x01' : *current; }
    bool operator==(const WatchedIterator& other) const { return current == other.current; }

    WatchedIterator& operator++() {
        progress->pass(*current++);
        return *this;
    }
};

/// What the library says of a syntax error, without the input that it quotes: that may be a secret.
std::string_view summarize(std::string_view message) {
    constexpr std::string_view lead_in = " - ";
    const std::size_t start = message.find(lead_in);
    if (start == std::string_view::npos) {
        return "number out of range";
    }
    message.remove_prefix(start + lead_in.size());
    return message.substr(0, message.find("; last read"));
}

class JsonReader final : public nlohmann::json::json_sax_t {
public:
    Value read(std::string_view text) {
        if (text.starts_with("\uFEFF")) {
            throw ReadError("expected value", {});
        }
        nlohmann::json::sax_parse(WatchedIterator{text.begin(), &progress_}, WatchedIterator{text.end(), &progress_},
                                  this);
        return std::move(tree_.root()).value_or(Value{});
    }

    bool null() override { return add({}); }
    bool boolean(bool value) override { return add({.kind = Kind::Boolean, .magnitude = value ? 1U : 0U}); }
    bool number_unsigned(std::uint64_t value) override { return add(Value::of_unsigned(value)); }

    bool number_integer(std::int64_t value) override {
        return add({.kind = value < 0 ? Kind::Negative : Kind::Unsigned,
                    .text = std::to_string(value),
                    .magnitude = -static_cast<std::uint64_t>(value)});
    }

    bool number_float(double /*value*/, const std::string& spelling) override {
        return add({.kind = Kind::Float, .text = spelling});
    }

    bool string(std::string& text) override { return add(Value::of_string(text)); }
    bool key(std::string& text) override { return string(text); }
    bool binary(binary_t& /*bytes*/) override { return false; }

    bool start_object(std::size_t /*size*/) override { return open(Kind::Object); }
    bool start_array(std::size_t /*size*/) override { return open(Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t /*offset*/, const std::string& /*token*/,
                     const nlohmann::json::exception& error) override {
        throw ReadError(tree_.root() ? "trailing characters" : summarize(error.what()), progress_.last);
    }

private:
    bool add(Value value) {
        value.position = progress_.last;
        tree_.add(std::move(value));
        return true;
    }

    bool open(Kind kind) {
        tree_.open(kind, progress_.last);
        return true;
    }

    bool close() {
        tree_.close();
        return true;
    }

    Progress progress_;
    TreeBuilder tree_;
};

} // namespace

Value parse_json(std::string_view text) {
    return JsonReader().read(text);
}

} // namespace document
