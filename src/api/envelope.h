#pragma once

#include "api/error.h"
#include "document/json.h"
#include "document/record.h"
#include "http/client.h"

#include <optional>
#include <string>

namespace mirkel_api {

/// What every answer of the console is wrapped in.
template <class T>
struct JsonResponse {
    bool success;
    std::string message;
    std::optional<T> data;

    static auto describe() {
        using namespace document;
        return record("JsonResponse", required("success", &JsonResponse::success),
                      required("message", &JsonResponse::message), optional("data", &JsonResponse::data));
    }
};

/// The payload of an answer that must not carry data.
struct Nothing {
    static Nothing decode(const document::Value& value) { value.refuse_type("unit"); }
};

/// For a request that got no answer.
ApiError send_error(const http::HttpError& error);

/// Throws `RemoteError`, with the body, for a status from 400 to 599.
void check_status(http::Response& response);

/// Reads the whole body as a JSON record. Throws `HttpError`.
template <class T>
T read_json(http::Response& response) {
    try {
        return document::from_json<T>(response.bytes());
    } catch (const document::ReadError& error) {
        throw http::HttpError(http::HttpError::Kind::Decode, "", error.to_string());
    }
}

template <class T>
JsonResponse<T> handle_response(http::Response response) {
    check_status(response);
    try {
        return read_json<JsonResponse<T>>(response);
    } catch (const http::HttpError& error) {
        throw ApiError(ApiError::Transport, fmt::format("failed to deserialize response: {}", error));
    }
}

template <class T>
std::optional<T> extract_optional_data(JsonResponse<T> envelope) {
    if (!envelope.success) {
        throw ApiError(ApiError::RemoteError, envelope.message);
    }
    return std::move(envelope.data);
}

template <class T>
T extract_data(JsonResponse<T> envelope) {
    std::optional<T> data = extract_optional_data(std::move(envelope));
    if (!data) {
        throw ApiError(ApiError::RemoteError, "response missing data field");
    }
    return std::move(*data);
}

} // namespace mirkel_api
