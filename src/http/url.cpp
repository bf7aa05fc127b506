#include "http/url.h"

#include "support/encoding.h"
#include "support/format.h"
#include "support/owned.h"
#include "support/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>

namespace http {
namespace {

constexpr std::array<std::string_view, 5> web_schemes{"http", "https", "ws", "wss", "ftp"};

class CurlUrl {
public:
    bool set(CURLUPart part, const std::string& text) {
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
    return support::percent_encode(text, [](char c) { return c > ' ' && c < '\x7F' && !support::contains("\"<>", c); });
}

bool has_forbidden_host_byte(std::string_view host) {
    return std::ranges::any_of(host, [](char c) { return is_blank_or_control(c) || support::contains("<>^|\\", c); });
}

/// The rest of a URL of another scheme is free, unless it names an authority.
bool is_valid_opaque_rest(std::string_view rest) {
    if (!rest.starts_with("//")) {
        return true;
    }
    std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    host.remove_prefix(host.rfind('@') + 1);
    const std::size_t colon = host.find(':', host.starts_with('[') ? host.find(']') : 0);
    return !has_forbidden_host_byte(host) &&
           (colon == std::string_view::npos || std::ranges::all_of(host.substr(colon + 1), support::is_digit));
}

} // namespace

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
    if (!is_valid_opaque_rest(rest)) {
        return std::nullopt;
    }
    return Url(fmt::format("{}:{}", scheme, rest), "");
}

std::optional<Url> Url::parse_web_address(const std::string& scheme, std::string_view rest) {
    // Any number of slashes may follow the scheme, and before the query a backslash counts as one.
    std::string address(rest.substr(std::min(rest.find_first_not_of("/\\"), rest.size())));
    std::replace(address.begin(), std::ranges::find_first_of(address, std::string_view("?#")), '\\', '/');
    const std::size_t path_start = std::min(address.find_first_of("/?#"), address.size());
    const std::string authority = address.substr(0, path_start);

    CurlUrl url;
    if (authority.empty() || has_forbidden_host_byte(authority) ||
        !url.set(CURLUPART_URL, fmt::format("{}://{}{}", scheme, authority, escape(address.substr(path_start))))) {
        return std::nullopt;
    }
    const std::string host = support::ascii_lower(url.get(CURLUPART_HOST));
    url.set(CURLUPART_HOST, host);
    return Url(url.get(CURLUPART_URL), fmt::format("{}://{}:{}", scheme, host, url.get(CURLUPART_PORT)));
}

std::optional<Url> Url::join(std::string_view reference) const {
    CurlUrl url;
    if (!url.set(CURLUPART_URL, text_) || !url.set(CURLUPART_URL, escape(strip(reference)))) {
        return std::nullopt;
    }
    return parse(url.get(CURLUPART_URL));
}

} // namespace http
