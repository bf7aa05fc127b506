/*
 * Holds the filters in one table that pairs each name with its argument limits, the function that
 * computes the result and the one that estimates the work. The parser passes a call through
 * `check_filter_call` first. The other two entry points and the functions behind them rely on
 * that: they neither test that the name exists nor count operands they require. The evaluator pays
 * for the estimate before it runs the filter, so an estimate must cope with operands that the
 * filter itself will refuse.
 */
#include "template/filters.h"

#include "support/text.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>

namespace templating {
namespace {

/// `default(x, true)` also stands in for a value that is there but false.
Value or_default(const List& operands) {
    // Three operands mean that both arguments were given: `false | default(5, true)` is 5, but
    // `false | default(5)` stays false. A missing input does not get this far, since the evaluator
    // answers it itself.
    const bool replaces_false = operands.size() == 3 && operands[2].is_true();
    return replaces_false && !operands[0].is_true() ? operands[1] : operands[0];
}

template <wint_t (*Convert)(wint_t, locale_t)>
Value change_case(const List& operands) {
    // The result is measured, so it must not depend on the operator's locale.
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    // The locale is opened once and kept, and so is a failure: later calls find the same null and
    // fail too.
    if (unicode == nullptr) {
        support::fail("the locale C.UTF-8 is not installed");
    }
    const std::string text = operands[0].to_string();
    std::string result;
    for (const support::Character character : support::characters(text)) {
        // One code maps to one code, so "ß" is not widened to "SS". Invalid bytes are copied as
        // they are, not replaced by U+FFFD.
        result +=
            character.valid ? support::encode_utf8(Convert(character.code, unicode)) : std::string(character.bytes);
    }
    return Value(std::move(result));
}

Value trim(const List& operands) {
    // The trimmed view points into a temporary, so it is copied before the statement ends.
    return Value(std::string(support::trim(operands[0].to_string())));
}

Value length(const List& operands) {
    return Value(Integer{operands[0].element_count()});
}

Value join(const List& operands) {
    const std::string separator = operands.size() == 2 ? operands[1].to_string() : "";
    std::string result;
    std::string_view before;
    for (const Value& element : operands[0].elements()) {
        // `before` is empty for the first element and the separator from then on, so ["a", "b"]
        // joined by ", " gives "a, b".
        result.append(std::exchange(before, separator)).append(element.to_string());
        // Measured as it grows, not just when finished, because a few large elements or a long
        // separator can add up quickly.
        check_size(result.size());
    }
    return Value(std::move(result));
}

Value replace(const List& operands) {
    const std::string text = operands[0].to_string();
    const std::string from = operands[1].to_string();
    const std::string to = operands[2].to_string();
    // An empty text would match at the start of `rest` and remove nothing, so the loop below would
    // not advance.
    if (from.empty()) {
        support::fail("`replace` needs something to look for");
    }
    std::string result;
    std::string_view rest = text;
    for (auto at = support::find(rest, from); at != std::string_view::npos; at = support::find(rest, from)) {
        result.append(rest.substr(0, at)).append(to);
        // The search resumes behind the match and does not see the replacement: "aba" with "a"
        // replaced by "aa" gives "aabaa".
        rest.remove_prefix(at + from.size());
        check_size(result.size());
    }
    return Value(result.append(rest));
}

// Turns {"a": 1} into [["a", 1]], a list of pairs that a loop can walk.
Value items(const List& operands) {
    const Object* object = operands[0].object();
    if (object == nullptr) {
        support::fail("`items` cannot be applied to {}", operands[0].type_name());
    }
    List pairs;
    for (const auto& [key, value] : object->members()) {
        pairs.emplace_back(List{Value(key), value});
    }
    return Value(std::move(pairs));
}

// About how much work each filter does.

std::size_t nothing(const List& /*operands*/) {
    return 0;
}

std::size_t the_input(const List& operands) {
    return operands[0].size();
}

/// Each character is decoded, converted and encoded again.
std::size_t each_character(const List& operands) {
    return operands[0].size() * 4;
}

/// Only a text has to be walked to be counted.
std::size_t a_text_input(const List& operands) {
    return operands[0].string() != nullptr ? operands[0].size() : 0;
}

/// Of a text, its bytes.
std::size_t text_size(const Value& value) {
    return value.string() != nullptr ? value.string()->size() : value.size();
}

std::size_t the_input_and_separators(const List& operands) {
    const std::size_t separator = operands.size() == 2 ? text_size(operands[1]) : 0;
    // Counts one separator for each element, one more than `join` writes.
    return operands[0].size() + operands[0].element_count() * separator;
}

/// Every match may grow into the replacement.
std::size_t the_input_and_replacements(const List& operands) {
    const std::size_t input = text_size(operands[0]);
    // Dividing first gives the number of whole matches that fit: 10 bytes, a search text of 3 and
    // a replacement of 5 make 10 + 3 * 5 = 25. The `max` prevents a division by zero, since this
    // runs before `replace` refuses an empty search text.
    return input + input / std::max<std::size_t>(text_size(operands[1]), 1) * text_size(operands[2]);
}

/// A key and a pair for each member.
std::size_t the_pairs(const List& operands) {
    return operands[0].own_size() * 3;
}

// The argument limits leave out the input, so a function may receive one operand more than
// `most_arguments`.
struct Filter {
    std::string_view name;
    std::size_t fewest_arguments;
    std::size_t most_arguments;
    Value (*apply)(const List& operands);
    std::size_t (*work)(const List& operands);
};

constexpr std::array<Filter, 8> filters{{
    {default_filter, 0, 2, or_default, nothing},
    {"upper", 0, 0, change_case<::towupper_l>, each_character},
    {"lower", 0, 0, change_case<::towlower_l>, each_character},
    {"trim", 0, 0, trim, the_input},
    {"length", 0, 0, length, a_text_input},
    {"join", 0, 1, join, the_input_and_separators},
    {"replace", 2, 2, replace, the_input_and_replacements},
    {"items", 0, 0, items, the_pairs},
}};

// The name must have passed `check_filter_call`: the search result is dereferenced without a test
// for the end of the table.
const Filter& filter_named(std::string_view name) {
    return *std::ranges::find(filters, name, &Filter::name);
}

} // namespace

std::optional<std::string> check_filter_call(std::string_view name, std::size_t argument_count) {
    const auto* filter = std::ranges::find(filters, name, &Filter::name);
    if (filter == filters.end()) {
        return fmt::format("unknown filter `{}`", name);
    }
    if (argument_count < filter->fewest_arguments || argument_count > filter->most_arguments) {
        return fmt::format("wrong number of arguments for `{}`", name);
    }
    return std::nullopt;
}

std::size_t filter_work(std::string_view name, const List& operands) {
    return filter_named(name).work(operands);
}

Value apply_filter(std::string_view name, const List& operands) {
    return filter_named(name).apply(operands);
}

} // namespace templating
