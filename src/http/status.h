#pragma once

#include <string>

namespace http {

struct Status {
    int code;

    bool is_success() const { return code >= 200 && code <= 299; }
    bool is_error() const { return code >= 400 && code <= 599; }

    /// The number and, for an error, its reason phrase: "404 Not Found".
    std::string to_string() const;
};

} // namespace http
