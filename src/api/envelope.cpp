#include "api/envelope.h"

namespace mirkel_api {

ApiError send_error(const http::HttpError& error) {
    return ApiError(ApiError::Transport, fmt::format("request failed: {}", error));
}

void check_status(http::Response& response) {
    if (!response.status().is_error()) {
        return;
    }
    std::string body;
    try {
        body = response.text();
    } catch (const http::HttpError&) {
        body = "unable to read response body";
    }
    throw ApiError(ApiError::RemoteError, fmt::format("HTTP {}: {}", response.status(), body));
}

} // namespace mirkel_api
