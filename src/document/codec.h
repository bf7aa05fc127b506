#pragma once

// How a C++ type is read from a `Value` and written to one. A type of this project takes part in one of three ways:
//
//   static auto describe();                          a record or a tagged variant (record.h, tagged.h)
//   static T from_str(std::string_view); to_string() a validated text
//   static T decode(const Value&); Value encode()    anything else

#include "document/value.h"
#include "support/encoding.h"

#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace document {

template <class T>
struct Codec {
    static T decode(const Value& value) {
        if constexpr (requires { T::describe(); }) {
            return T::describe().read(value);
        } else if constexpr (requires { T::decode(value); }) {
            return T::decode(value);
        } else {
            return T::from_str(value.as_text());
        }
    }

    static Value encode(const T& object) {
        if constexpr (requires { T::describe(); }) {
            return T::describe().write(object);
        } else if constexpr (requires { object.encode(); }) {
            return object.encode();
        } else {
            return Value::of_string(object.to_string());
        }
    }
};

/// Calls `reader`, and gives a refusal that has no position yet the position of `value`.
auto read_with(auto reader, const Value& value) {
    try {
        return reader(value);
    } catch (const ReadError&) {
        throw;
    } catch (const support::Error& error) {
        value.refuse(error.to_string());
    }
}

template <class T>
T decode(const Value& value) {
    return read_with(Codec<T>::decode, value);
}

template <class T>
Value encode(const T& object) {
    return Codec<T>::encode(object);
}

/// Reads a text that is a path; only the message of a refusal differs.
inline std::string read_path(const Value& value) {
    return value.as_text("path string");
}

template <>
struct Codec<bool> {
    static bool decode(const Value& value) { return value.as_boolean(); }
};

template <std::unsigned_integral T>
struct Codec<T> {
    static T decode(const Value& value) {
        using Limits = std::numeric_limits<T>;
        return static_cast<T>(value.as_unsigned(Limits::max(), fmt::format("u{}", Limits::digits)));
    }

    static Value encode(T number) { return Value::of_unsigned(number); }
};

template <>
struct Codec<std::string> {
    static std::string decode(const Value& value) { return value.as_text(); }
    static Value encode(const std::string& text) { return Value::of_string(text); }
};

template <>
struct Codec<support::Bytes> {
    static support::Bytes decode(const Value& value) { return support::decode_base64(value.as_text()); }
    static Value encode(const support::Bytes& bytes) { return Value::of_string(support::encode_base64(bytes)); }
};

template <class T>
struct Codec<std::optional<T>> {
    static std::optional<T> decode(const Value& value) {
        return value.kind == Value::Kind::Null ? std::nullopt : std::optional(document::decode<T>(value));
    }

    static Value encode(const std::optional<T>& object) { return object ? document::encode(*object) : Value{}; }
};

/// Reads a list, each element with `ReadElement`.
template <auto ReadElement>
auto read_list(const Value& value) {
    std::vector<decltype(ReadElement(value))> list;
    for (const Value& item : value.as_array()) {
        list.push_back(ReadElement(item));
    }
    return list;
}

template <class T>
struct Codec<std::vector<T>> {
    static std::vector<T> decode(const Value& value) { return read_list<document::decode<T>>(value); }

    static Value encode(const std::vector<T>& list) {
        std::vector<Value> items;
        items.reserve(list.size());
        for (const T& element : list) {
            items.push_back(document::encode(element));
        }
        return Value::of_array(std::move(items));
    }
};

template <class First, class Second>
struct Codec<std::pair<First, Second>> {
    static std::pair<First, Second> decode(const Value& value) {
        constexpr std::string_view expected = "a tuple of size 2";
        const auto& items = value.as_array(expected);
        if (items.size() != 2) {
            value.refuse_length(items.size(), expected);
        }
        return {document::decode<First>(items[0]), document::decode<Second>(items[1])};
    }
};

/// Of two members with equal keys, the first gives the key its spelling and the last gives the value.
template <class Key, class T, class Order>
struct Codec<std::map<Key, T, Order>> {
    static std::map<Key, T, Order> decode(const Value& value) {
        std::map<Key, T, Order> map;
        for (const Member& member : value.as_object()) {
            Key key = document::decode<Key>(member.key);
            // What this program writes is sorted, so the end is a good first guess.
            map.insert_or_assign(map.end(), std::move(key), document::decode<T>(member.value));
        }
        return map;
    }

    static Value encode(const std::map<Key, T, Order>& map) {
        std::vector<Member> members;
        members.reserve(map.size());
        for (const auto& [key, mapped] : map) {
            members.push_back({document::encode(key), document::encode(mapped)});
        }
        return Value::of_object(std::move(members));
    }
};

} // namespace document
