/*
 * Renders measurement log events as text, with each level formatting the one inside it.
 */
#include "core/ima/log.h"

#include "support/encoding.h"
#include "support/format.h"
#include "support/utf8.h"

namespace mma {
namespace {

std::string digits_of(const LogDigest& digest) {
    return std::visit([](const auto& value) { return value.to_string(); }, digest);
}

} // namespace

std::string Sha1Digest::to_string() const {
    return support::encode_hex(bytes);
}

std::string TemplateData::to_string() const {
    // Anything but SHA-1 is labelled `sha256`, so another alternative in `LogDigest` would need
    // its own label here.
    const std::string_view algorithm = std::holds_alternative<Sha1Digest>(digest) ? "sha1" : "sha256";
    return fmt::format("ima-ng {}:{} {}", algorithm, digits_of(digest), support::utf8_lossy(path));
}

std::string EventRecord::to_string() const {
    // Gives the form `10 <template hash> ima-ng sha256:<digest> /bin/sh`.
    return fmt::format("{} {} {}", pcr, digits_of(template_hash), template_data);
}

} // namespace mma
