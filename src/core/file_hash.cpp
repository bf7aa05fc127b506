/*
 * Converts the object of a digest to and from text, and gives objects their order. One table ties
 * each memory region to its bracketed name for both directions, and whatever is not in it is
 * treated as a path.
 */
#include "core/file_hash.h"

#include "support/path.h"
#include "support/utf8.h"

namespace mirkel_core {
namespace {

using Kind = ObjectType::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 4> regions{{
    {Kind::VdsoRegion, "[vdso]"},
    {Kind::HeapRegion, "[heap]"},
    {Kind::StackRegion, "[stack]"},
    {Kind::AnonymousRegion, "[anonymous]"},
}};

} // namespace

std::string ObjectType::get_name() const {
    for (const auto& [region, name] : regions) {
        if (region == kind) {
            return std::string(name);
        }
    }
    // Bytes that are not UTF-8 are replaced here, so the result is for display and may differ from
    // the path.
    return support::utf8_lossy(path);
}

ObjectType ObjectType::decode(const document::Value& value) {
    const std::string& text = value.as_string("a string representing an object type");
    for (const auto& [region, name] : regions) {
        if (name == text) {
            return {region};
        }
    }
    // No text is refused: `[stack]` becomes a region, but `[other]` becomes a path.
    return {Kind::Path, text};
}

std::strong_ordering ObjectType::operator<=>(const ObjectType& other) const {
    // The kind decides first, so paths sort before regions. Two equal regions compare their empty
    // paths and come out equal.
    return kind != other.kind ? kind <=> other.kind : support::compare_paths(path, other.path);
}

std::string ObjectHash::to_string() const {
    return fmt::format("{} {}", object_type, sha256);
}

std::string ObjectHash::debug() const {
    return support::debug_record("ObjectHash", {{"object_type", object_type}, {"sha256", sha256}});
}

} // namespace mirkel_core
