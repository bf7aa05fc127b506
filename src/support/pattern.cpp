#include "support/pattern.h"

#include <re2/re2.h>

namespace support {
namespace {

// Every text crosses into RE2 here, and every match comes back here. Both of its text types take a pointer and a
// size, and give them back.
re2::StringPiece to_re2(std::string_view text) {
    return {text.data(), text.size()};
}

std::string_view from_re2(re2::StringPiece text) {
    return {text.data(), text.size()};
}

std::optional<std::string_view> match(const RE2& expression, std::string_view text, RE2::Anchor anchor) {
    re2::StringPiece found;
    if (!expression.Match(to_re2(text), 0, text.size(), anchor, &found, 1)) {
        return std::nullopt;
    }
    return from_re2(found);
}

} // namespace

Pattern::Pattern(std::string_view expression) : expression_(std::make_unique<RE2>(to_re2(expression))) {}

Pattern::~Pattern() = default;

bool Pattern::matches_whole(std::string_view text) const {
    return RE2::FullMatch(to_re2(text), *expression_);
}

std::optional<std::string_view> Pattern::find(std::string_view text) const {
    return match(*expression_, text, RE2::UNANCHORED);
}

std::optional<std::string_view> Pattern::find_at_start(std::string_view text) const {
    return match(*expression_, text, RE2::ANCHOR_START);
}

} // namespace support
