#pragma once

// Variants, whose case is named by a tag.

#include "document/record.h"

#include <variant>

namespace document {

using Tags = std::span<const std::string_view>;

/// The case of a variant that is written `"tag"` or `{"tag": content}`.
struct OuterTag {
    std::size_t index;
    /// Null for a bare tag.
    const Value* content;
};

OuterTag read_outer_tag(const Value& value, Tags tags);

/// A variant whose tag stands among the members of its case, or first in the array form.
struct InnerTagShape {
    std::string_view name;
    std::string_view tag_key;
    /// The tag may also be the number of the case.
    bool takes_index = false;
};

std::size_t read_inner_tag(const Value& value, const InnerTagShape& shape, Tags tags);

/// What the record of a case is read from: the object as it is, or the array after its tag.
Value without_inner_tag(Value value, std::size_t field_count);

template <class Owner, class... Cases>
struct Tagged {
    InnerTagShape shape;
    std::variant<Cases...> Owner::* member;
    std::array<std::string_view, sizeof...(Cases)> tags;

    Tagged also_by_index() && {
        shape.takes_index = true;
        return *this;
    }

    Owner read(const Value& value) const {
        constexpr std::array readers{&read_case<Cases>...};
        return readers.at(read_inner_tag(value, shape, tags))(value);
    }

    Value write(const Owner& owner) const {
        const auto& variant = owner.*member;
        Value written = std::visit([](const auto& content) { return encode(content); }, variant);
        written.members.insert(written.members.begin(),
                               Member{Value::of_string(shape.tag_key), Value::of_string(tags.at(variant.index()))});
        return written;
    }

private:
    template <class Case>
    static Owner read_case(const Value& value) {
        return Owner{decode<Case>(without_inner_tag(value, decltype(Case::describe())::size))};
    }
};

/// Describes a type whose one member is a variant of records. `tags` names them in the variant's order.
template <class Owner, class... Cases>
Tagged<Owner, Cases...> tagged(std::string_view name, std::string_view tag_key, std::variant<Cases...> Owner::* member,
                               std::array<std::string_view, sizeof...(Cases)> tags) {
    return {{name, tag_key}, member, tags};
}

} // namespace document
