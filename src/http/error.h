#pragma once

#include "support/error.h"

#include <string_view>

namespace http {

/// A failed exchange: "error sending request for url (https://...)". Only the debug text names the deeper cause.
class HttpError : public support::Error {
public:
    enum class Kind { Builder, Request, Redirect, Body, Decode };

    /// `url` is empty where the failure belongs to no address.
    HttpError(Kind kind, std::string_view url, std::string_view cause);

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// Throws, and logs at Info the cause, which only the error's debug text holds.
[[noreturn]] void fail(HttpError::Kind kind, std::string_view url, std::string_view cause);

} // namespace http
