/*
 * Matches the parts of an object or array to the slots of a record. An object goes by key and an
 * array by position, and each match calls the slot's read function. Faults are thrown as they are
 * met, so a bad member value is reported before a missing field.
 */
#include "document/members.h"

#include <algorithm>

namespace document {
namespace {

[[noreturn]] void refuse_unknown_key(const Value& key, std::span<const Slot> slots) {
    std::vector<std::string_view> known;
    for (const Slot& slot : slots) {
        known.push_back(slot.key);
    }
    key.refuse(fmt::format("unknown field `{}`, expected {}", key.text, list_choices(known)));
}

// A flattened slot has an empty key, and an empty alias means there is none. Without both tests, a
// member whose key is the empty string would match such slots.
bool answers_to(const Slot& slot, std::string_view key) {
    return slot.presence != Presence::Flattened && (key == slot.key || (!slot.alias.empty() && key == slot.alias));
}

void read_object_form(const Value& value, const Shape& shape, std::span<const Slot> slots) {
    std::vector<bool> seen(slots.size());
    for (const Member& member : value.as_object(fmt::format("struct {}", shape.name))) {
        const std::string& key = member.key.as_text("field identifier");
        const auto slot = std::ranges::find_if(slots, [&](const Slot& each) { return answers_to(each, key); });
        if (slot == slots.end()) {
            if (shape.refuses_unknown_keys) {
                refuse_unknown_key(member.key, slots);
            }
            continue;
        }
        // Slots are marked, not spellings, so a key and its alias in one object count as a
        // duplicate.
        if (seen[slot - slots.begin()]) {
            member.key.refuse(fmt::format("duplicate field `{}`", slot->key));
        }
        seen[slot - slots.begin()] = true;
        slot->read(member.value);
    }

    // A flattened slot gets the whole object, its neighbours' keys included. For an absent
    // optional or defaulted slot read is not called, and the Field keeps the value it was made
    // with.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].presence == Presence::Flattened) {
            slots[i].read(value);
        } else if (slots[i].presence == Presence::Required && !seen[i]) {
            value.refuse(fmt::format("missing field `{}`", slots[i].key));
        }
    }
}

void read_array_form(const Value& value, const Shape& shape, std::span<const Slot> slots) {
    const std::size_t given = std::min(value.items.size(), slots.size());
    for (std::size_t i = 0; i < given; ++i) {
        slots[i].read(value.items[i]);
    }
    const auto has_default = [](const Slot& slot) { return slot.presence == Presence::Defaulted; };
    // Only defaulted slots may be cut off the end. With required, optional and defaulted slots in
    // that order, two items pass, but one fails because the optional place is unfilled.
    if (value.items.size() > slots.size() || !std::ranges::all_of(slots.subspan(given), has_default)) {
        value.refuse_length(value.items.size(),
                            fmt::format("struct {} with {}", shape.name, count_elements(slots.size())));
    }
}

} // namespace

void read_members(const Value& value, const Shape& shape, std::span<const Slot> slots) {
    if (value.kind == Value::Kind::Array && shape.has_array_form) {
        read_array_form(value, shape, slots);
    } else {
        // An array also comes here if the shape has no array form, and as_object then refuses it
        // by type.
        read_object_form(value, shape, slots);
    }
}

std::string list_choices(std::span<const std::string_view> choices) {
    return choices.size() <= 2 ? fmt::format("`{}`", fmt::join(choices, "` or `"))
                               : fmt::format("one of `{}`", fmt::join(choices, "`, `"));
}

std::string count_elements(std::size_t count) {
    return fmt::format("{} element{}", count, count == 1 ? "" : "s");
}

} // namespace document
