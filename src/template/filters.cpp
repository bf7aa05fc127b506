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
    const bool replaces_false = operands.size() == 3 && operands[2].is_true();
    return replaces_false && !operands[0].is_true() ? operands[1] : operands[0];
}

template <wint_t (*Convert)(wint_t, locale_t)>
Value change_case(const List& operands) {
    // The result is measured, so it must not depend on the operator's locale.
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode == nullptr) {
        support::fail("the locale C.UTF-8 is not installed");
    }
    const std::string text = operands[0].to_string();
    std::string result;
    for (const support::Character character : support::characters(text)) {
        result +=
            character.valid ? support::encode_utf8(Convert(character.code, unicode)) : std::string(character.bytes);
    }
    return Value(std::move(result));
}

Value trim(const List& operands) {
    return Value(std::string(support::trim(operands[0].to_string())));
}

Value length(const List& operands) {
    const Value& input = operands[0];
    if (const std::string* text = input.string()) {
        return Value(Integer{std::ranges::distance(support::characters(*text))});
    }
    return Value(Integer{input.list() != nullptr ? input.list()->size() : input.elements().size()});
}

Value join(const List& operands) {
    const std::string separator = operands.size() == 2 ? operands[1].to_string() : "";
    std::string result;
    std::string_view before;
    for (const Value& element : operands[0].elements()) {
        result.append(std::exchange(before, separator)).append(element.to_string());
        check_size(result.size());
    }
    return Value(std::move(result));
}

Value replace(const List& operands) {
    const std::string text = operands[0].to_string();
    const std::string from = operands[1].to_string();
    const std::string to = operands[2].to_string();
    if (from.empty()) {
        support::fail("`replace` needs something to look for");
    }
    std::string result;
    std::string_view rest = text;
    for (auto at = support::find(rest, from); at != std::string_view::npos; at = support::find(rest, from)) {
        result.append(rest.substr(0, at)).append(to);
        rest.remove_prefix(at + from.size());
        check_size(result.size());
    }
    return Value(result.append(rest));
}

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

struct Filter {
    std::string_view name;
    std::size_t fewest_arguments;
    std::size_t most_arguments;
    Value (*apply)(const List& operands);
};

constexpr std::array<Filter, 8> filters{{
    {default_filter, 0, 2, or_default},
    {"upper", 0, 0, change_case<::towupper_l>},
    {"lower", 0, 0, change_case<::towlower_l>},
    {"trim", 0, 0, trim},
    {"length", 0, 0, length},
    {"join", 0, 1, join},
    {"replace", 2, 2, replace},
    {"items", 0, 0, items},
}};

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

Value apply_filter(std::string_view name, const List& operands) {
    return std::ranges::find(filters, name, &Filter::name)->apply(operands);
}

} // namespace templating
