#pragma once

#include "template/value.h"

#include <optional>
#include <string_view>

namespace templating {

/// Arithmetic, comparisons, `in` and `~`. A sign with one operand counts as that sign after zero.
Value apply_operator(std::string_view sign, const List& operands);

/// About how much work `apply_operator` does: a search walks through what it searches, `~` and `+` build from both
/// operands, and a key is looked up in an object without reading it.
std::size_t operator_work(std::string_view sign, const List& operands);

/// `container[key]`, if there is such a thing. A negative index counts from the end.
std::optional<Value> find_member(const Value& container, const Value& key);

} // namespace templating
