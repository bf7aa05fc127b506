/*
 * Implements the values that templates compute with, their conversion from and to JSON documents,
 * and the ordered `Object`. Constructors fill in `size_` and `depth_` from the parts, so both can
 * later be read without a walk; this works because content is never changed afterwards. Containers
 * are reached through shared pointers, so operations have to look through the pointer where
 * content matters. Printing a container goes by way of `to_document`, which calls `to_string`
 * again only for its scalars and strings.
 */
#include "template/value.h"

#include "document/json.h"
#include "support/overloaded.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace templating {
namespace {

using Kind = document::Value::Kind;

/// The shortest text that reads back as the number, and still looks like a fraction.
std::string fraction_text(double number) {
    const std::string text = fmt::format("{}", number);
    // 3.0 is formatted as `3` and becomes `3.0`. Text with a point, an exponent or letters, such
    // as `1e+30` or `inf`, stays as it is.
    return text.find_first_not_of("-0123456789") == std::string::npos ? text + ".0" : text;
}

} // namespace

void check_size(std::size_t size) {
    // A size of exactly `largest_value` still passes.
    if (size > largest_value) {
        support::fail("the value is too large");
    }
}

Value::Value(std::string text) {
    // Adds to the fixed size that `size_` starts with, and must read the length before `text` is
    // moved away.
    size_ += text.size();
    content_ = std::make_shared<const std::string>(std::move(text));
}

Value::Value(List list) {
    for (const Value& item : list) {
        account_for(item);
    }
    content_ = std::make_shared<const List>(std::move(list));
}

Value::Value(Object object) {
    for (const auto& [key, value] : object.members()) {
        size_ += key.size();
        account_for(value);
    }
    content_ = std::make_shared<const Object>(std::move(object));
}

// A container is one level deeper than its deepest part: a number has depth 0, `[1]` has 1 and
// `[[1]]` has 2. An empty container stays at 0.
void Value::account_for(const Value& part) {
    size_ += part.size_;
    depth_ = std::max(depth_, part.depth_ + 1);
}

Value Value::from_document(const document::Value& value) {
    switch (value.kind) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return Value(value.as_boolean());
    case Kind::Unsigned:
        return Value(Integer{value.magnitude});
    case Kind::Negative:
        // Widened before the minus sign is applied, since negating the unsigned magnitude itself
        // would wrap around.
        return Value(-Integer{value.magnitude});
    case Kind::Float:
        return Value(std::strtod(value.text.c_str(), nullptr));
    case Kind::String:
        return Value(value.text);
    case Kind::Array: {
        List list;
        std::ranges::transform(value.items, std::back_inserter(list), from_document);
        return Value(std::move(list));
    }
    case Kind::Object:
        break;
    }
    Object object;
    for (const document::Member& member : value.members) {
        // For a repeated key the last value wins, in the place of the first.
        object.set(member.key.text, from_document(member.value));
    }
    return Value(std::move(object));
}

document::Value Value::to_document() const {
    if (const List* items = list()) {
        document::Value result{.kind = Kind::Array};
        for (const Value& item : *items) {
            result.items.push_back(item.to_document());
        }
        return result;
    }
    if (const Object* entries = object()) {
        document::Value result{.kind = Kind::Object};
        for (const auto& [key, value] : entries->members()) {
            result.members.push_back({document::Value::of_string(key), value.to_document()});
        }
        return result;
    }
    if (const bool* boolean = std::get_if<bool>(&content_)) {
        return {.kind = Kind::Boolean, .magnitude = *boolean ? 1U : 0U};
    }
    // Integers are also passed on as `Float`, with all their digits in `text`, so they are not
    // rounded through a `double`. Lists, objects and booleans have been dealt with above.
    return {.kind = string() != nullptr ? Kind::String : (number() ? Kind::Float : Kind::Null), .text = to_string()};
}

// Large integers lose precision here, so code that needs exact results has to try `integer()`
// first. Booleans do not count as numbers.
std::optional<double> Value::number() const {
    if (const Integer* whole = integer()) {
        return static_cast<double>(*whole);
    }
    const double* fraction = std::get_if<double>(&content_);
    return fraction != nullptr ? std::optional(*fraction) : std::nullopt;
}

// The last function takes booleans, integers and fractions alike; a NaN differs from zero and so
// counts as true.
bool Value::is_true() const {
    return std::visit(support::Overloaded{
                          [](std::monostate) { return false; },
                          [](const Shared<std::string>& text) { return !text->empty(); },
                          [](const Shared<List>& items) { return !items->empty(); },
                          [](const Shared<Object>& entries) { return !entries->members().empty(); },
                          [](auto scalar) { return scalar != 0; },
                      },
                      content_);
}

List Value::elements() const {
    if (const List* items = list()) {
        return *items;
    }
    List result;
    if (const Object* entries = object()) {
        for (const auto& member : entries->members()) {
            result.emplace_back(member.first);
        }
    } else if (const std::string* text = string()) {
        // Checked before anything is built, because each character becomes a whole `Value`. Bytes
        // are at least as many as characters, so the estimate errs on the high side.
        check_size(text->size() * sizeof(Value));
        for (const support::Character character : support::characters(*text)) {
            result.emplace_back(std::string(character.bytes));
        }
    } else {
        support::fail("{} has no elements", type_name());
    }
    return result;
}

// Has to accept the same types as `elements` and give the size of its result. For a string this
// still walks the text.
std::size_t Value::element_count() const {
    if (const List* items = list()) {
        return items->size();
    }
    if (const Object* entries = object()) {
        return entries->members().size();
    }
    if (const std::string* text = string()) {
        return std::ranges::distance(support::characters(*text));
    }
    support::fail("{} has no elements", type_name());
}

// Counts one level only: an item that is a long string adds the size of one `Value`, not its
// bytes.
std::size_t Value::own_size() const {
    if (const List* items = list()) {
        return items->size() * sizeof(Value);
    }
    if (const Object* entries = object()) {
        std::size_t size = 0;
        for (const auto& member : entries->members()) {
            size += member.first.size() + sizeof(Value);
        }
        return size;
    }
    const std::string* text = string();
    return text != nullptr ? text->size() : sizeof(Value);
}

// A string prints bare by itself, but inside a list or an object it is written as JSON, with
// quotes.
std::string Value::to_string() const {
    return std::visit(
        support::Overloaded{
            [](std::monostate) { return std::string(); },
            [](bool boolean) { return fmt::format("{}", boolean); },
            [](Integer whole) { return fmt::format("{}", whole); },
            [](double fraction) { return fraction_text(fraction); },
            [](const Shared<std::string>& text) { return *text; },
            [&](const auto& /*container*/) { return write_json(to_document(), document::Layout::Compact); },
        },
        content_);
}

std::string_view Value::type_name() const {
    // In the order of the alternatives of `content_`, whose index selects the name. Integers and
    // fractions share one.
    constexpr std::array names{"null", "a boolean", "a number", "a number", "a string", "a list", "an object"};
    return names.at(content_.index());
}

bool Value::operator==(const Value& other) const {
    if (content_.index() != other.content_.index()) {
        // Values of different types are equal only as numbers: `1 == 1.0` holds, `true == 1` does
        // not.
        return number() && number() == other.number();
    }
    if (const Object* entries = object()) {
        // The order of members does not matter. Keys are unique, so with equal counts it is enough
        // to look up one side's keys in the other.
        return entries->members().size() == other.object()->members().size() &&
               std::ranges::all_of(entries->members(), [&](const auto& member) {
                   const Value* counterpart = other.object()->find(member.first);
                   return counterpart != nullptr && *counterpart == member.second;
               });
    }
    if (const List* items = list()) {
        return *items == *other.list();
    }
    // Comparing `content_` for strings would compare pointers, not text. Only null, booleans and
    // numbers get that far, and two integers are compared exactly.
    return string() != nullptr ? *string() == *other.string() : content_ == other.content_;
}

void Object::set(const std::string& key, Value value) {
    // `index_` maps a key to its position in `members_`, which holds because members are never
    // removed or reordered. Setting a, b and then a again leaves a first, with its new value.
    if (const auto [entry, is_new] = index_.try_emplace(key, members_.size()); is_new) {
        members_.emplace_back(key, std::move(value));
    } else {
        members_[entry->second].second = std::move(value);
    }
}

// The pointer leads into `members_`, so a later `set` may invalidate it.
const Value* Object::find(const std::string& key) const {
    const auto entry = index_.find(key);
    return entry != index_.end() ? &members_[entry->second].second : nullptr;
}

} // namespace templating
