#pragma once

// The OAuth 2.0 device authorization grant (RFC 8628), apart from its transport.

#include "document/record.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mirkelvm::oauth {

struct DeviceAuthorization {
    std::string device_code;
    std::string user_code;
    std::string verification_uri;
    /// In seconds, like `interval`.
    std::uint64_t expires_in;
    std::optional<std::uint64_t> interval;

    static auto describe() {
        using namespace document;
        using Self = DeviceAuthorization;
        return record("DeviceAuthorization", required("device_code", &Self::device_code),
                      required("user_code", &Self::user_code),
                      required("verification_uri", &Self::verification_uri).also_called("verification_url"),
                      required("expires_in", &Self::expires_in), optional("interval", &Self::interval));
    }
};

/// An answer of the authorization service, not yet judged.
struct Answer {
    int status;
    std::optional<std::string> content_type;
    std::string body;
};

struct Clock {
    std::function<std::chrono::milliseconds()> now;
    std::function<void(std::chrono::milliseconds)> sleep;

    static Clock system();
};

DeviceAuthorization read_device_authorization(const Answer& answer);

/// Calls `poll` until the user has confirmed or refused or the code has expired, and gives the access token.
/// An `HttpError` from `poll` only makes it wait longer.
std::string poll_for_token(const DeviceAuthorization& authorization, const std::function<Answer()>& poll,
                           const Clock& clock);

} // namespace mirkelvm::oauth
