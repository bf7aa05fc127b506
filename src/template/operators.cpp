/*
 * Applies a template's operators to values and looks up members by key or index. `apply_operator`
 * chooses by sign and treats what is left over as arithmetic; the helpers then choose by the types
 * of the operands. `~` and equality take values of any type, while pairs that ordering, arithmetic
 * or `in` cannot handle end in `refuse`. `operator_work` estimates the cost of the same call from
 * the operands' sizes, so a change to how a sign is applied may need a matching change there.
 */
#include "template/operators.h"

#include "support/text.h"
#include "support/utf8.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace templating {
namespace {

[[noreturn]] void refuse(std::string_view sign, const Value& left, const Value& right) {
    support::fail("`{}` cannot be applied to {} and {}", sign, left.type_name(), right.type_name());
}

/// A remainder has the sign of the divisor.
template <class Number>
Number with_sign_of(Number divisor, Number remainder) {
    // `-7 % 3` leaves -1 in C++, whose sign differs from the divisor's, so the result is -1 + 3 =
    // 2. A remainder of zero is left as it is.
    return remainder != 0 && (remainder < 0) != (divisor < 0) ? remainder + divisor : remainder;
}

// Takes `+`, `-`, `*` and `%`; division does not come here. `arithmetic` has already refused a
// zero divisor.
Integer integer_arithmetic(char sign, Integer left, Integer right) {
    if (sign == '%') {
        // The smallest integer divided by -1 has a quotient that does not fit, which makes even
        // `%` undefined. Any remainder by -1 is 0, so the division is skipped.
        return right == -1 ? 0 : with_sign_of(right, left % right);
    }
    Integer result = 0;
    if ((sign == '+' && __builtin_add_overflow(left, right, &result)) ||
        (sign == '-' && __builtin_sub_overflow(left, right, &result)) ||
        (sign == '*' && __builtin_mul_overflow(left, right, &result))) {
        support::fail("integer overflow");
    }
    return result;
}

// Every sign not listed counts as `%`. `std::fmod` gives the sign of the dividend, so -7.5 and 2
// first yield -1.5 and then 0.5.
double fraction_arithmetic(char sign, double left, double right) {
    switch (sign) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        return left / right;
    default:
        return with_sign_of(right, std::fmod(left, right));
    }
}

// Strings and lists are joined by `+` alone; everything else has to be a pair of numbers. Booleans
// are not numbers here, so `true + 1` is refused.
Value arithmetic(std::string_view sign, const Value& left, const Value& right) {
    if (sign == "+" && left.string() != nullptr && right.string() != nullptr) {
        return Value(*left.string() + *right.string());
    }
    if (sign == "+" && left.list() != nullptr && right.list() != nullptr) {
        List joined = *left.list();
        joined.insert(joined.end(), right.list()->begin(), right.list()->end());
        return Value(std::move(joined));
    }

    const auto left_number = left.number();
    const auto right_number = right.number();
    if (!left_number || !right_number) {
        refuse(sign, left, right);
    }
    // Checked for fractions too, so that `1.0 / 0` is an error and not an infinity.
    if ((sign == "/" || sign == "%") && right_number == 0) {
        support::fail("division by zero");
    }
    // Two integers stay integers and are computed exactly, except under `/`, which always gives a
    // fraction: `7 / 2` is 3.5 and `6 / 2` prints as `3.0`.
    if (sign != "/" && left.integer() != nullptr && right.integer() != nullptr) {
        return Value(integer_arithmetic(sign[0], *left.integer(), *right.integer()));
    }
    return Value(fraction_arithmetic(sign[0], *left_number, *right_number));
}

std::partial_ordering compare(std::string_view sign, const Value& left, const Value& right) {
    // Integers are compared before the conversion to `double`, which would make 2^53 and 2^53 + 1
    // equal.
    if (left.integer() != nullptr && right.integer() != nullptr) {
        return *left.integer() <=> *right.integer();
    }
    if (left.number() && right.number()) {
        return left.number() <=> right.number();
    }
    if (left.string() != nullptr && right.string() != nullptr) {
        return *left.string() <=> *right.string();
    }
    refuse(sign, left, right);
}

// List items are compared with `==`, so `1 in [1.0]` holds. In an object only keys count, and a
// part that is not a string is simply not found. In a string the part must be a string as well.
bool is_in(const Value& part, const Value& whole) {
    if (const List* items = whole.list()) {
        return std::ranges::find(*items, part) != items->end();
    }
    if (whole.object() != nullptr) {
        return find_member(whole, part).has_value();
    }
    if (whole.string() == nullptr || part.string() == nullptr) {
        refuse("in", part, whole);
    }
    return support::find(*whole.string(), *part.string()) != std::string_view::npos;
}

/// Where an index falls among so many elements, if it does.
std::optional<std::size_t> position_of(Integer index, std::size_t count) {
    // The signed copy lets `-size` be negative. With 3 elements, -3 to 2 are valid: -1 becomes 2,
    // while -4 and 3 give nothing.
    const Integer size = count;
    if (index < -size || index >= size) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index < 0 ? index + size : index);
}

// The index counts characters, not bytes, so the text is walked once to count them and again to
// reach the position.
std::optional<Value> character_at(const std::string& text, Integer index) {
    const auto position = position_of(index, std::ranges::distance(support::characters(text)));
    if (!position) {
        return std::nullopt;
    }
    const auto character = std::ranges::next(support::characters(text), static_cast<std::ptrdiff_t>(*position));
    return Value(std::string((*character).bytes));
}

} // namespace

std::size_t operator_work(std::string_view sign, const List& operands) {
    // There must be at least one operand. A single one serves as both `left` and `right`.
    const Value& left = operands.front();
    const Value& right = operands.back();
    // Has to come before the general case of `in`, which would charge for the whole object
    // although only the key is read.
    if (sign == "in" && right.object() != nullptr) {
        return left.size();
    }
    if (sign == "in") {
        const std::size_t per_unit = right.string() != nullptr ? searched_bytes_per_unit : walked_bytes_per_unit;
        return left.size() + right.size() / per_unit;
    }
    if (sign == "+" && left.list() != nullptr && right.list() != nullptr) {
        // Joining lists copies their values but shares what those hold, hence `own_size` and not
        // `size`.
        return (left.own_size() + right.own_size()) / walked_bytes_per_unit;
    }
    if (sign == "~" || sign == "+") {
        return left.size() + right.size();
    }
    // A comparison stops at the end of the smaller value; arithmetic reads two numbers.
    return std::min(left.size(), right.size()) / walked_bytes_per_unit;
}

Value apply_operator(std::string_view sign, const List& operands) {
    // With one operand, `-5` is computed as `0 - 5`.
    const Value left = operands.size() == 2 ? operands.front() : Value(Integer{0});
    const Value& right = operands.back();
    if (sign == "~") {
        return Value(left.to_string() + right.to_string());
    }
    if (sign == "in") {
        return Value(is_in(left, right));
    }
    if (sign == "==" || sign == "!=") {
        // Flips the answer for `!=`: unequal values give false == false, which is true.
        return Value((left == right) == (sign == "=="));
    }
    if (sign.starts_with('<') || sign.starts_with('>')) {
        const auto order = compare(sign, left, right);
        // Equal values satisfy just the signs that end in `=`: `2 <= 2` is true, `2 < 2` is not.
        // An unordered pair, such as one with a NaN, is false for all four signs.
        return Value(std::is_eq(order) ? sign.ends_with('=')
                                       : (sign[0] == '<' ? std::is_lt(order) : std::is_gt(order)));
    }
    return arithmetic(sign, left, right);
}

// A key whose type does not suit the container gives nothing, not an error. The result is a value
// of its own, so it may outlive the container.
std::optional<Value> find_member(const Value& container, const Value& key) {
    if (container.object() != nullptr && key.string() != nullptr) {
        const Value* member = container.object()->find(*key.string());
        return member != nullptr ? std::optional(*member) : std::nullopt;
    }
    if (container.list() != nullptr && key.integer() != nullptr) {
        const auto position = position_of(*key.integer(), container.list()->size());
        return position ? std::optional((*container.list())[*position]) : std::nullopt;
    }
    if (container.string() != nullptr && key.integer() != nullptr) {
        return character_at(*container.string(), *key.integer());
    }
    return std::nullopt;
}

} // namespace templating
