#pragma once

#include "support/error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace document {

/// A place in a text, counted from 1.
struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;

    /// Moves past a byte.
    void pass(char c) { *this = c == '\n' ? Position{line + 1, 1} : Position{line, column + 1}; }
};

/// A fault in a document: "missing field `name` at line 3 column 1".
class ReadError : public support::Error {
public:
    ReadError(std::string_view message, Position position);
};

struct Value;

/// A template only so that it can stand before `Value`, of which it is both a part and made.
template <class T>
struct KeyAndValue {
    T key;
    T value;
};

using Member = KeyAndValue<Value>;

/// A JSON or YAML value as it was written: members keep their order, and repeated keys are kept.
struct Value {
    enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

    Kind kind = Kind::Null;
    Position position{};
    /// An unquoted YAML scalar. Whatever its kind, it also serves where text is wanted.
    bool plain = false;
    /// The content of a string; how a number or a plain scalar was spelt.
    std::string text{};
    /// An integer without its sign; 1 or 0 for a boolean.
    std::uint64_t magnitude = 0;
    /// An integer beyond 64 bits, which `text` alone holds. No number that is read can take it.
    bool too_large = false;
    std::vector<Value> items{};
    std::vector<Member> members{};

    static Value of_string(std::string_view text);
    static Value of_unsigned(std::uint64_t number);
    static Value of_array(std::vector<Value> items);
    static Value of_object(std::vector<Member> members);

    /// A YAML value that was left out. It also serves as an empty list or mapping.
    bool is_blank() const { return plain && text.empty(); }

    // Each accessor refuses a value of another kind, and names `expected` as what should have stood there.
    bool as_boolean() const;
    std::uint64_t as_unsigned(std::uint64_t largest, std::string_view expected) const;
    const std::string& as_string(std::string_view expected = "a string") const;
    /// A string, or any plain scalar as it was spelt.
    const std::string& as_text(std::string_view expected = "a string") const;
    const std::vector<Value>& as_array(std::string_view expected = "a sequence") const;
    const std::vector<Member>& as_object(std::string_view expected = "a map") const;

    /// How a message names this value: "boolean `true`", "sequence".
    std::string description() const;

    [[noreturn]] void refuse(std::string_view message) const;
    [[noreturn]] void refuse_type(std::string_view expected) const;
    [[noreturn]] void refuse_value(std::string_view expected) const;
    [[noreturn]] void refuse_length(std::size_t length, std::string_view expected) const;
};

} // namespace document
