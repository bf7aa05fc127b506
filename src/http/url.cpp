/*
 * Turns text into a normalised URL in three forms: one to request, one to show with its password
 * masked, and an origin to compare. Url::parse() strips the text, splits off the scheme and sends
 * web schemes through libcurl's URL parser and the IDN mapping, while others are kept nearly as
 * written. Authority takes the user information out before that, so it never becomes part of
 * address_. join() resolves a reference with libcurl and passes the result through parse() again,
 * so both ways yield the same normal form.
 */
#include "http/url.h"

#include "support/encoding.h"
#include "support/format.h"
#include "support/owned.h"
#include "support/text.h"

#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <array>

namespace http {
namespace {

constexpr std::array<std::string_view, 5> web_schemes{"http", "https", "ws", "wss", "ftp"};

class CurlUrl {
public:
    bool set(CURLUPart part, const std::string& text) {
        // The flag lets a scheme such as "ws" be parsed even where libcurl is built without
        // support for it.
        return curl_url_set(handle_.get(), part, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    }

    /// Empty if the URL has no such part.
    std::string get(CURLUPart part) const {
        char* text = nullptr;
        curl_url_get(handle_.get(), part, &text, CURLU_NO_DEFAULT_PORT);
        const support::Owned<char, curl_free> owned(text);
        return text != nullptr ? text : "";
    }

private:
    support::Owned<CURLU, curl_url_cleanup> handle_{curl_url()};
};

bool is_blank_or_control(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and a UTF-8
    // host name would count as control characters.
    return static_cast<unsigned char>(c) <= ' ';
}

/// Drops blanks and controls at the ends, and tabs and line breaks everywhere.
std::string strip(std::string_view text) {
    while (!text.empty() && is_blank_or_control(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank_or_control(text.back())) {
        text.remove_suffix(1);
    }
    std::string result(text);
    std::erase_if(result, [](char c) { return support::contains("\t\n\r", c); });
    return result;
}

std::string escape(std::string_view text) {
    // The percent sign is kept, so an escape that is already there is not encoded a second time.
    return support::percent_encode(text, [](char c) { return c > ' ' && c < '\x7F' && !support::contains("\"<>", c); });
}

// The host may still carry its port and the brackets of an IPv6 address, so ':', '[' and ']' are
// not refused here.
bool has_forbidden_host_byte(std::string_view host) {
    return std::ranges::any_of(host, [](char c) { return is_blank_or_control(c) || support::contains("<>^|\\", c); });
}

/// The host of a web address as it is requested and shown. A domain name that is not all ASCII is mapped and written
/// in Punycode by UTS 46, non-transitional, as the WHATWG rules do; the mapping may not yield a byte that no host has.
std::optional<std::string> ascii_host(const std::string& host) {
    if (std::ranges::all_of(host, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return support::ascii_lower(host);
    }
    char* ascii = nullptr;
    const int result = idn2_to_ascii_8z(host.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    const support::Owned<void, idn2_free> owned(ascii);
    // The result is tested first, as the output is to be read only on success. Mapping can turn a
    // full-width solidus into '/', which would end the host early, so delimiters are looked for
    // afterwards.
    if (result != IDN2_OK || has_forbidden_host_byte(ascii) ||
        std::string_view(ascii).find_first_of("#%/:?@[]") != std::string_view::npos) {
        return std::nullopt;
    }
    return ascii;
}

// For a bracketed address the search for the port starts at ']': in "[::1]:80" the colon found is
// the last one, and "80" must be digits. An empty port passes.
bool is_valid_opaque_host(std::string_view host) {
    const std::size_t colon = host.find(':', host.starts_with('[') ? host.find(']') : 0);
    return !has_forbidden_host_byte(host) &&
           (colon == std::string_view::npos || std::ranges::all_of(host.substr(colon + 1), support::is_digit));
}

bool is_kept_in_userinfo(char c) {
    return c > ' ' && c < '\x7F' && !support::contains("\"#<>?`{}/:;=@[\\]^|", c);
}

} // namespace

/// The part between "//" and the path. A user name and password run to its last "@", and are kept percent-encoded.
struct Url::Authority {
    std::string user;
    std::string password;
    std::string host;
    bool has_userinfo = false;

    // Splits at the last '@' and then at the first ':' before it. "a@b:c:d@host" gives the user
    // "a%40b", the password "c%3Ad" and the host "host", which keeps a port if there is one.
    explicit Authority(std::string_view text) {
        const std::size_t at = text.rfind('@');
        if (at == std::string_view::npos) {
            host = text;
            return;
        }
        has_userinfo = true;
        const std::string_view userinfo = text.substr(0, at);
        // Without a colon this is the whole length, so all of it is the user and the password is
        // empty.
        const std::size_t colon = std::min(userinfo.find(':'), userinfo.size());
        user = support::percent_encode(userinfo.substr(0, colon), is_kept_in_userinfo);
        password = support::percent_encode(userinfo.substr(std::min(colon + 1, userinfo.size())), is_kept_in_userinfo);
        host = text.substr(at + 1);
    }

    /// A URL that has user information has a host too.
    bool is_valid() const { return !has_userinfo || !host.empty(); }

    std::string masked_userinfo() const {
        if (user.empty() && password.empty()) {
            return "";
        }
        return password.empty() ? user + "@" : user + ":***@";
    }
};

Url::Url(std::string address, std::string origin, const Authority& authority)
    : text_(address), address_(std::move(address)), origin_(std::move(origin)) {
    if (const std::string userinfo = authority.masked_userinfo(); !userinfo.empty()) {
        text_.insert(text_.find("//") + 2, userinfo);
        credentials_ = {support::percent_decode(authority.user), support::percent_decode(authority.password)};
    }
}

// Whatever precedes the first colon is the scheme, so "localhost:8080" parses as a URL of the
// scheme "localhost", with no origin.
std::optional<Url> Url::parse(std::string_view text) {
    const std::string stripped = strip(text);
    const std::size_t colon = stripped.find(':');
    const std::string scheme = support::ascii_lower(stripped.substr(0, colon));
    if (colon == std::string::npos || !support::is_letter(scheme[0]) || !support::is_alphanumeric_or(scheme, "+-.")) {
        return std::nullopt;
    }

    const std::string_view rest = std::string_view(stripped).substr(colon + 1);
    if (std::ranges::find(web_schemes, scheme) != web_schemes.end()) {
        return parse_web_address(scheme, rest);
    }
    return parse_other(scheme, rest);
}

/// The rest of a URL of another scheme is free, unless it names an authority.
std::optional<Url> Url::parse_other(const std::string& scheme, std::string_view rest) {
    if (!rest.starts_with("//")) {
        return Url(fmt::format("{}:{}", scheme, rest), "", Authority(""));
    }
    const std::size_t path_start = std::min(rest.find_first_of("/?#", 2), rest.size());
    const Authority authority(rest.substr(2, path_start - 2));
    if (!authority.is_valid() || !is_valid_opaque_host(authority.host)) {
        return std::nullopt;
    }
    return Url(fmt::format("{}://{}{}", scheme, authority.host, rest.substr(path_start)), "", authority);
}

std::optional<Url> Url::parse_web_address(const std::string& scheme, std::string_view rest) {
    // Any number of slashes may follow the scheme, and before the query a backslash counts as one.
    std::string address(rest.substr(std::min(rest.find_first_not_of("/\\"), rest.size())));
    std::replace(address.begin(), std::ranges::find_first_of(address, std::string_view("?#")), '\\', '/');
    const std::size_t path_start = std::min(address.find_first_of("/?#"), address.size());
    const Authority authority(std::string_view(address).substr(0, path_start));

    CurlUrl url;
    if (authority.host.empty() || has_forbidden_host_byte(authority.host) ||
        !url.set(CURLUPART_URL, fmt::format("{}://{}{}", scheme, authority.host, escape(address.substr(path_start))))) {
        return std::nullopt;
    }
    const std::optional<std::string> host = ascii_host(url.get(CURLUPART_HOST));
    // Only the host is replaced; the port and path parsed above stay in the handle.
    if (!host || !url.set(CURLUPART_HOST, *host)) {
        return std::nullopt;
    }
    return Url(url.get(CURLUPART_URL), fmt::format("{}://{}:{}", scheme, *host, url.get(CURLUPART_PORT)), authority);
}

std::optional<Url> Url::join(std::string_view reference) const {
    CurlUrl url;
    if (!url.set(CURLUPART_URL, address_) || !url.set(CURLUPART_URL, escape(strip(reference)))) {
        return std::nullopt;
    }
    return parse(url.get(CURLUPART_URL));
}

std::string hide_password(std::string_view text) {
    const std::size_t start = text.find("://") == std::string_view::npos ? 0 : text.find("://") + 3;
    const std::size_t at = text.rfind('@');
    const std::size_t colon = text.find(':', start);
    if (at == std::string_view::npos || at < start || colon > at) {
        return std::string(text);
    }
    return fmt::format("{}***{}", text.substr(0, colon + 1), text.substr(at));
}

} // namespace http
