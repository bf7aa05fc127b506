#pragma once

#include <string>

namespace http {

struct Status {
    int code;

    bool is_success() const { return code >= 200 && code <= 299; }
    bool is_error() const { return code >= 400 && code <= 599; }
    bool is_redirect() const { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

    /// The number and, for an error, its reason phrase: "404 Not Found".
    std::string to_string() const;
};

} // namespace http
