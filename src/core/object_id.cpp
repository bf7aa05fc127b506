/*
 * Creates 12-byte identifiers and converts them to and from hexadecimal text and the `$oid`
 * object. `decode` relies on `parse_str` for the digits, and `encode` on `to_string`.
 */
#include "core/object_id.h"

#include "support/encoding.h"
#include "support/random.h"
#include "support/utf8.h"

#include <algorithm>
#include <ctime>

namespace mirkel_core {

using document::Value;

ObjectId ObjectId::generate() {
    ObjectId id;
    std::ranges::copy(support::random_bytes(id.bytes_.size()), id.bytes_.begin());
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
    // Overwrites the first four random bytes with the time, highest byte first: 0x01020304 is
    // stored as 01 02 03 04. Eight random bytes remain, and identifiers sort by the second of
    // their creation.
    for (std::size_t i = 0; i < sizeof seconds; ++i) {
        id.bytes_.at(i) = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
    }
    return id;
}

ObjectId ObjectId::parse_str(std::string_view text) {
    ObjectId id;
    // Half a byte is a fault of the length, whatever the characters.
    const std::size_t index = text.find_first_not_of(support::hex_digits);
    // "xy" is refused for its character at index 0, but "xyz", with three characters, goes on to
    // the length check.
    if (index != std::string_view::npos && text.size() % 2 == 0) {
        support::fail("invalid character '{}' was found at index {} in the provided hex string: \"{}\"",
                      support::first_character(text.substr(index)).bytes, index, text);
    }
    // Text that passes has 24 characters, an even number, so the check above has already proved
    // them all digits and the copy fills the array exactly.
    if (text.size() != 2 * id.bytes_.size()) {
        support::fail("provided hex string representation must be exactly 12 bytes, instead got: \"{}\", length {}",
                      text, text.size());
    }
    std::ranges::copy(support::decode_hex(text), id.bytes_.begin());
    return id;
}

std::string ObjectId::to_string() const {
    return support::encode_hex(bytes_);
}

std::string ObjectId::debug() const {
    return support::debug_tuple("ObjectId", {support::quote(to_string())});
}

ObjectId ObjectId::decode(const Value& value) {
    // The size is tested first, since `members[0]` needs a member to exist. Extra members are
    // refused as well.
    if (value.members.size() != 1 || value.members[0].key.text != "$oid") {
        value.refuse("expected map containing extended-JSON formatted ObjectId, instead found " + value.description());
    }
    const Value& digits = value.members[0].value;
    // Replaces the detailed message of `parse_str` with one expected form, reported against the
    // digits and not the enclosing object.
    try {
        return parse_str(digits.as_string());
    } catch (const support::Error&) {
        digits.refuse_value("24-character, big-endian hex string");
    }
}

Value ObjectId::encode() const {
    return Value::of_object({{Value::of_string("$oid"), Value::of_string(to_string())}});
}

} // namespace mirkel_core
