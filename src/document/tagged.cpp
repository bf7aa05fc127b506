/*
 * Finds which case of a variant a value names, as an index into the tags. An outer tag is a bare
 * string or the single key of an object; an inner tag is a member of the object or the first item
 * of an array. For arrays, read_inner_tag must run before without_inner_tag, which erases the
 * first item unchecked and relies on the earlier refusal of an empty one.
 */
#include "document/tagged.h"

#include <algorithm>

namespace document {
namespace {

using Kind = Value::Kind;

std::size_t find_tag(const Value& tag, Tags tags) {
    const auto found = std::ranges::find(tags, tag.as_string("variant identifier"));
    if (found == tags.end()) {
        tag.refuse(fmt::format("unknown variant `{}`, expected {}", tag.text, list_choices(tags)));
    }
    return found - tags.begin();
}

} // namespace

OuterTag read_outer_tag(const Value& value, Tags tags) {
    if (value.kind == Kind::String) {
        return {find_tag(value, tags), nullptr};
    }
    // Numbers, arrays and empty objects all end here, since none of them has members.
    if (value.members.empty()) {
        value.refuse("expected value");
    }
    const std::size_t index = find_tag(value.members[0].key, tags);
    if (value.members.size() > 1) {
        value.members[1].key.refuse("expected value");
    }
    // The pointer leads into value, so it is good only while that value lives unchanged.
    return {index, &value.members[0].value};
}

std::size_t read_inner_tag(const Value& value, const InnerTagShape& shape, Tags tags) {
    std::size_t index = 0;
    const auto read_tag = [&](const Value& tag) {
        index = shape.takes_index && tag.kind == Kind::Unsigned
                    ? tag.as_unsigned(tags.size() - 1, fmt::format("variant index 0 <= i < {}", tags.size()))
                    : find_tag(tag, tags);
    };

    if (value.kind != Kind::Array) {
        // Called for its message alone: read_members would name a struct instead.
        value.as_object(fmt::format("internally tagged enum {}", shape.name));
        read_members(value, {shape.name}, std::array{Slot{shape.tag_key, {}, Presence::Required, read_tag}});
    } else if (value.items.empty()) {
        value.refuse(fmt::format("missing field `{}`", shape.tag_key));
    } else {
        read_tag(value.items.front());
    }
    return index;
}

Value without_inner_tag(Value value, std::size_t field_count) {
    if (value.kind == Kind::Array) {
        value.items.erase(value.items.begin());
        // The tag is already gone from the count: with two fields, four written items are refused
        // as length 3. Too few items are left for the record's reader to judge.
        if (value.items.size() > field_count) {
            value.refuse_length(value.items.size(), count_elements(field_count) + " in sequence");
        }
    }
    return value;
}

} // namespace document
