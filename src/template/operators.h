#pragma once

#include "template/value.h"

#include <optional>
#include <string_view>

namespace templating {

/// Arithmetic, comparisons, `in` and `~`. A sign with one operand counts as that sign after zero.
Value apply_operator(std::string_view sign, const List& operands);

/// `container[key]`, if there is such a thing. A negative index counts from the end.
std::optional<Value> find_member(const Value& container, const Value& key);

} // namespace templating
