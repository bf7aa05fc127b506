#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

/// An absolute URL, recognised and normalised by the rules of the WHATWG URL Standard.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    /// Resolves a reference, such as the target of a redirect, against this URL.
    std::optional<Url> join(std::string_view reference) const;

    const std::string& to_string() const { return text_; }
    std::string_view scheme() const { return std::string_view(text_).substr(0, text_.find(':')); }

    /// Scheme, host and port. Empty unless the scheme is one of the web's.
    const std::string& origin() const { return origin_; }

private:
    Url(std::string text, std::string origin) : text_(std::move(text)), origin_(std::move(origin)) {}

    static std::optional<Url> parse_web_address(const std::string& scheme, std::string_view rest);

    std::string text_;
    std::string origin_;
};

} // namespace http
