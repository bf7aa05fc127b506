/*
 * Stores an alert as a tagged value whose single tag `email` holds the list of addresses.
 */
#include "core/alert.h"

#include "document/tagged.h"

namespace mirkel_core {
namespace {

using document::Value;

constexpr std::array<std::string_view, 1> tags{"email"};

} // namespace

Alert Alert::decode(const Value& value) {
    const Value* addresses = document::read_outer_tag(value, tags).content;
    if (addresses == nullptr) {
        // The tag alone, without content, gives a null pointer, so it must be refused before the
        // dereference below.
        value.refuse("invalid type: unit variant, expected newtype variant");
    }
    return {document::decode<std::vector<EmailAddress>>(*addresses)};
}

Value Alert::encode() const {
    return Value::of_object({{Value::of_string(tags[0]), document::encode(email)}});
}

} // namespace mirkel_core
