#pragma once

#include "document/codec.h"
#include "document/value.h"

#include <string>
#include <string_view>

namespace document {

/// Any bytes give a tree or a `ReadError`.
Value parse_json(std::string_view text);

enum class Layout {
    Compact, ///< no white space at all
    Pretty,  ///< a line for each member and element, indented by two blanks a level
};

std::string write_json(const Value& value, Layout layout);

template <class T>
T from_json(std::string_view text) {
    return decode<T>(parse_json(text));
}

template <class T>
std::string to_json(const T& record, Layout layout = Layout::Compact) {
    return write_json(encode(record), layout);
}

} // namespace document
