#pragma once

// A record is an aggregate that lists its members once, all of them and in the order of their declaration:
//
//     static auto describe() {
//         return document::record("Pet", document::required("name", &Pet::name),
//                                 document::optional("age", &Pet::age));
//     }
//
// Reading (as an object or as an array of the values) and writing follow from that. A member that needs a reader of
// its own names it: `required<read_path>("path", &Pet::photo)`.

#include "document/codec.h"
#include "document/members.h"

#include <array>
#include <tuple>

namespace document {

template <class Owner, class T, auto Reader>
struct Field {
    std::string_view key;
    T Owner::* member;
    Presence presence;
    /// The value when the member is missing.
    std::optional<T> value{};
    std::string_view alias{};

    Field also_called(std::string_view other_key) && {
        alias = other_key;
        return std::move(*this);
    }

    Slot slot() {
        return {key, alias, presence, [this](const Value& written) {
                    if constexpr (std::is_null_pointer_v<decltype(Reader)>) {
                        value.emplace(decode<T>(written));
                    } else {
                        value.emplace(read_with(Reader, written));
                    }
                }};
    }

    /// A member that need not be there is left out when it is absent or an empty list, so null is never written.
    void write(const Owner& owner, std::vector<Member>& members) const {
        Value written = encode(owner.*member);
        const bool empty =
            written.kind == Value::Kind::Null || (written.kind == Value::Kind::Array && written.items.empty());
        if (presence == Presence::Flattened) {
            std::ranges::move(written.members, std::back_inserter(members));
        } else if (presence == Presence::Required || !empty) {
            members.push_back({Value::of_string(key), std::move(written)});
        }
    }
};

template <auto Reader = nullptr, class Owner, class T>
Field<Owner, T, Reader> required(std::string_view key, T Owner::* member) {
    return {key, member, Presence::Required};
}

/// Missing and null both mean absent.
template <class Owner, class T>
Field<Owner, std::optional<T>, nullptr> optional(std::string_view key, std::optional<T> Owner::* member) {
    return {key, member, Presence::Optional, std::make_optional(std::optional<T>())};
}

template <auto Reader = nullptr, class Owner, class T>
Field<Owner, T, Reader> defaulted(std::string_view key, T Owner::* member, std::type_identity_t<T> fallback = {}) {
    return {key, member, Presence::Defaulted, std::make_optional(std::move(fallback))};
}

template <class Owner, class T>
Field<Owner, T, nullptr> flattened(T Owner::* member) {
    return {{}, member, Presence::Flattened};
}

template <class Owner, class... Fields>
struct Record {
    static constexpr std::size_t size = sizeof...(Fields);

    Shape shape;
    std::tuple<Fields...> fields;

    Record refusing_unknown_keys() && {
        shape.refuses_unknown_keys = true;
        return std::move(*this);
    }

    Record without_array_form() && {
        shape.has_array_form = false;
        return std::move(*this);
    }

    /// The fields collect the values and the record is made last, so no member needs an empty, unchecked state.
    Owner read(const Value& value) && {
        return std::apply(
            [&](Fields&... field) {
                read_members(value, shape, std::array{field.slot()...});
                return Owner{std::move(field.value).value()...};
            },
            fields);
    }

    Value write(const Owner& owner) const {
        std::vector<Member> members;
        std::apply([&](const Fields&... field) { (field.write(owner, members), ...); }, fields);
        return Value::of_object(std::move(members));
    }
};

template <class Owner, class... T, auto... Readers>
Record<Owner, Field<Owner, T, Readers>...> record(std::string_view name, Field<Owner, T, Readers>... fields) {
    return {{name}, {std::move(fields)...}};
}

} // namespace document
