#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace support {

/// A regular expression, matched in time linear in the text. RE2 stays behind this class, since the type of text that
/// it takes differs between its releases: a class of its own in Debian 12's, `absl::string_view` in Debian 13's. Debian
/// builds that as a class of its own too, so neither takes a `std::string_view` in both.
class Pattern {
public:
    /// The expression is read as UTF-8. A text need not be UTF-8.
    explicit Pattern(std::string_view expression);
    ~Pattern();

    bool matches_whole(std::string_view text) const;

    // A match is a view into the text, so a string that ends with the call is refused.

    /// The first match in `text`.
    std::optional<std::string_view> find(std::string_view text) const;
    std::optional<std::string_view> find(std::string&& text) const = delete;

    /// The match that begins `text`, if there is one.
    std::optional<std::string_view> find_at_start(std::string_view text) const;
    std::optional<std::string_view> find_at_start(std::string&& text) const = delete;

private:
    std::unique_ptr<re2::RE2> expression_;
};

} // namespace support
