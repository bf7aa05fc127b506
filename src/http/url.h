#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

/// The user name and password of a URL, percent-decoded.
struct Credentials {
    std::string user;
    std::string password;
};

/// An absolute URL, recognised and normalised by the rules of the WHATWG URL Standard.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    /// Resolves a reference, such as the target of a redirect, against this URL. The result has no credentials
    /// unless the reference gives some.
    std::optional<Url> join(std::string_view reference) const;

    /// The normalised text with the password written as "***": the only form that messages and logs show.
    const std::string& to_string() const { return text_; }
    /// The normalised text without user name and password: the form that is requested.
    const std::string& address() const { return address_; }
    std::string_view scheme() const { return std::string_view(text_).substr(0, text_.find(':')); }

    /// Scheme, host and port. Empty unless the scheme is one of the web's.
    const std::string& origin() const { return origin_; }
    const std::optional<Credentials>& credentials() const { return credentials_; }

private:
    struct Authority;

    Url(std::string address, std::string origin, const Authority& authority);

    static std::optional<Url> parse_web_address(const std::string& scheme, std::string_view rest);
    static std::optional<Url> parse_other(const std::string& scheme, std::string_view rest);

    std::string text_;
    std::string address_;
    std::string origin_;
    std::optional<Credentials> credentials_;
};

/// Writes as "***" what may be the password in the text of a URL, whether it parses or not.
std::string hide_password(std::string_view text);

} // namespace http
