#pragma once

#include "document/value.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace templating {

/// Wide enough for both the signed and the unsigned numbers of a JSON file.
__extension__ using Integer = __int128;

class Value;
class Object;
using List = std::vector<Value>;

/// The most that a template may build into one value, in bytes.
inline constexpr std::size_t largest_value = std::size_t{16} << 20;

/// Throws if `size` is more than that.
void check_size(std::size_t size);

/// Work is counted in units of about a nanosecond: a step costs 64 and a byte built or written costs one. Walking
/// values, to compare or to copy them, costs a unit for every 16 bytes of their size, and a value takes 32 bytes or
/// more. A text search, which the C library runs through a word at a time, costs a unit for every 64 bytes searched.
inline constexpr std::size_t walked_bytes_per_unit = 16;
inline constexpr std::size_t searched_bytes_per_unit = 64;

/// A JSON value that never changes, so copies share their content.
class Value {
public:
    Value() = default;
    explicit Value(bool boolean) : content_(boolean) {}
    explicit Value(Integer integer) : content_(integer) {}
    explicit Value(double number) : content_(number) {}
    explicit Value(std::string text);
    explicit Value(List list);
    explicit Value(Object object);

    static Value from_document(const document::Value& value);

    // Each is null if the value is of another type.
    const Integer* integer() const { return std::get_if<Integer>(&content_); }
    const std::string* string() const { return shared<std::string>(); }
    const List* list() const { return shared<List>(); }
    const Object* object() const { return shared<Object>(); }

    /// An integer or a fraction.
    std::optional<double> number() const;

    /// False for null, false, zero and whatever is empty.
    bool is_true() const;

    /// What a loop runs over: the items of a list, the keys of an object, the characters of a string.
    List elements() const;
    /// How many there are, without making them.
    std::size_t element_count() const;

    /// As it is printed: null as nothing, a list or an object as JSON.
    std::string to_string() const;
    std::string_view type_name() const;

    /// About how many bytes the value would take if nothing in it were shared.
    std::size_t size() const { return size_; }
    /// About how many bytes it holds beside what it shares with its items and members: the bytes of a string, a value
    /// for each item, or a key and a value for each member.
    std::size_t own_size() const;
    std::size_t depth() const { return depth_; }

    bool operator==(const Value& other) const;

private:
    template <class T>
    using Shared = std::shared_ptr<const T>;

    template <class T>
    const T* shared() const {
        const auto* pointer = std::get_if<Shared<T>>(&content_);
        return pointer != nullptr ? pointer->get() : nullptr;
    }

    void account_for(const Value& part);
    document::Value to_document() const;

    std::variant<std::monostate, bool, Integer, double, Shared<std::string>, Shared<List>, Shared<Object>> content_;
    std::size_t size_ = sizeof(content_);
    std::size_t depth_ = 0;
};

/// Members in the order in which they were written.
class Object {
public:
    /// A repeated key keeps its place and takes the new value.
    void set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;
    const std::vector<std::pair<std::string, Value>>& members() const { return members_; }

private:
    std::vector<std::pair<std::string, Value>> members_;
    std::map<std::string, std::size_t> index_;
};

} // namespace templating
