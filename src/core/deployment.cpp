/*
 * Turns an appraiser type into its tag and back, using the position in the tag table as the number
 * of the enumerator.
 */
#include "core/deployment.h"

#include "document/tagged.h"

namespace document {
namespace {

using mirkel_core::AppraiserType;

constexpr std::array<std::string_view, 3> appraiser_tags{"IMA", "Kalvo", "Test"};

} // namespace

AppraiserType Codec<AppraiserType>::decode(const Value& value) {
    const auto [index, content] = read_outer_tag(value, appraiser_tags);
    // A tag may stand alone or have null as its content; other content is refused.
    if (content != nullptr && content->kind != Value::Kind::Null) {
        content->refuse_type("unit");
    }
    return static_cast<AppraiserType>(index);
}

Value Codec<AppraiserType>::encode(AppraiserType type) {
    return Value::of_string(appraiser_tags.at(static_cast<std::size_t>(type)));
}

} // namespace document
