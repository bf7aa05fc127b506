#pragma once

#include "document/codec.h"
#include "document/value.h"

#include <string>
#include <string_view>

namespace document {

/// Reads a text of exactly one document, with its aliases expanded. Any bytes give a tree or a `ReadError`.
Value parse_yaml(std::string_view text);

/// What an unquoted scalar means, by the core schema of YAML 1.2. A decimal with a leading zero is no number.
Value resolve_plain_scalar(std::string_view text);

/// Block style, with quotes only where a string needs them.
std::string write_yaml(const Value& value);

template <class T>
T from_yaml(std::string_view text) {
    return decode<T>(parse_yaml(text));
}

template <class T>
std::string to_yaml(const T& record) {
    return write_yaml(encode(record));
}

} // namespace document
