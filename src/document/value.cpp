/*
 * Makes values, reads them with a check of their kind, and words the faults. The accessors return
 * the stored content or throw through one of the refuse functions, which all end in refuse and so
 * carry the position of the value they are called on.
 */
#include "document/value.h"

namespace document {

// The base class gets two wordings: the plain message with its place, and a structured one with
// the message quoted.
ReadError::ReadError(std::string_view message, Position position)
    : Error(fmt::format("{} at line {} column {}", message, position.line, position.column),
            fmt::format("Error({}, line: {}, column: {})", support::quote(message), position.line, position.column)) {}

Value Value::of_string(std::string_view text) {
    return {.kind = Kind::String, .text = std::string(text)};
}

Value Value::of_unsigned(std::uint64_t number) {
    // Both forms are needed: the JSON writer prints text, while as_unsigned returns magnitude.
    return {.kind = Kind::Unsigned, .text = std::to_string(number), .magnitude = number};
}

Value Value::of_array(std::vector<Value> items) {
    return {.kind = Kind::Array, .items = std::move(items)};
}

Value Value::of_object(std::vector<Member> members) {
    return {.kind = Kind::Object, .members = std::move(members)};
}

bool Value::as_boolean() const {
    if (kind != Kind::Boolean) {
        refuse_type("a boolean");
    }
    return magnitude != 0;
}

std::uint64_t Value::as_unsigned(std::uint64_t largest, std::string_view expected) const {
    if (kind != Kind::Unsigned && kind != Kind::Negative) {
        refuse_type(expected);
    }
    // A number of the wrong size or sign is an invalid value, not an invalid type. With largest at
    // 255, both 256 and -1 are refused here, while a string already failed above. Even -0 is
    // refused, because its kind is Negative.
    if (kind == Kind::Negative || too_large || magnitude > largest) {
        refuse_value(expected);
    }
    return magnitude;
}

const std::string& Value::as_string(std::string_view expected) const {
    if (kind != Kind::String) {
        refuse_type(expected);
    }
    return text;
}

const std::string& Value::as_text(std::string_view expected) const {
    // The plain test comes first, so an unquoted true or 12 used as a key gives its spelling,
    // whatever its kind.
    return plain ? text : as_string(expected);
}

const std::vector<Value>& Value::as_array(std::string_view expected) const {
    // A blank value has no items, so the caller gets an empty list. A written null or ~ has text,
    // is not blank and is refused.
    if (kind != Kind::Array && !is_blank()) {
        refuse_type(expected);
    }
    return items;
}

const std::vector<Member>& Value::as_object(std::string_view expected) const {
    if (kind != Kind::Object && !is_blank()) {
        refuse_type(expected);
    }
    return members;
}

std::string Value::description() const {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return fmt::format("boolean `{}`", magnitude != 0);
    case Kind::Unsigned:
    case Kind::Negative:
        // An oversized integer is shown as spelt, since its magnitude is not usable. Otherwise the
        // number is rebuilt, with its sign put back: 0x10 is shown as 16.
        return too_large ? fmt::format("integer `{}`", text)
                         : fmt::format("integer `{}{}`", kind == Kind::Negative ? "-" : "", magnitude);
    case Kind::Float:
        return fmt::format("floating point `{}`", text);
    case Kind::String:
        // A string in the wrong place may be a token or a key, and messages are logged. A plain scalar is shown,
        // because its author may not know that it is one (0755).
        return plain ? "string " + support::quote(text) : "string";
    case Kind::Array:
        return "sequence";
    case Kind::Object:
        break;
    }
    return "map";
}

void Value::refuse(std::string_view message) const {
    throw ReadError(message, position);
}

void Value::refuse_type(std::string_view expected) const {
    refuse(fmt::format("invalid type: {}, expected {}", description(), expected));
}

void Value::refuse_value(std::string_view expected) const {
    refuse(fmt::format("invalid value: {}, expected {}", description(), expected));
}

void Value::refuse_length(std::size_t length, std::string_view expected) const {
    refuse(fmt::format("invalid length {}, expected {}", length, expected));
}

} // namespace document
