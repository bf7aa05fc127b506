#pragma once

#include "support/error.h"

#include <string>

namespace mirkel_api {

/// The client produces `Transport` and `RemoteError` only: no HTTP status has a meaning of its own.
struct ApiError : support::EnumError<ApiError> {
    using EnumError::EnumError;

    static constexpr Case<std::string> NotFound{"NotFound", "not found: {}"};
    static constexpr Case<> PermissionDenied{"PermissionDenied", "permission denied"};
    static constexpr Case<std::string> InvalidInput{"InvalidInput", "invalid input: {}"};
    static constexpr Case<std::string> Internal{"Internal", "internal error: {}"};
    static constexpr Case<std::string> Transport{"Transport", "transport error: {}"};
    static constexpr Case<std::string> RemoteError{"RemoteError", "remote error: {}"};
};

} // namespace mirkel_api
