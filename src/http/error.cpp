/*
 * Builds the errors of failed exchanges: the message has a fixed phrase and the address, while the
 * cause goes into the debug text and, through `fail`, into the log.
 */
#include "http/error.h"

#include "support/log.h"

#include <array>

namespace http {
namespace {

constexpr support::Logger logger("mirkelvm::http");

// Indexed by `HttpError::Kind`, so the order must match the enum: `Body` is 3, "request or
// response body error". A kind added without a phrase makes `at` throw.
constexpr std::array<std::string_view, 5> phrases{
    "builder error",
    "error sending request",
    "error following redirect",
    "request or response body error",
    "error decoding response body",
};

std::string describe(HttpError::Kind kind, std::string_view url) {
    const std::string_view phrase = phrases.at(static_cast<std::size_t>(kind));
    return url.empty() ? std::string(phrase) : fmt::format("{} for url ({})", phrase, url);
}

} // namespace

HttpError::HttpError(Kind kind, std::string_view url, std::string_view cause)
    : Error(describe(kind, url),
            support::debug_record("HttpError", {{"error", describe(kind, url)}, {"cause", cause}})),
      kind_(kind) {}

void fail(HttpError::Kind kind, std::string_view url, std::string_view cause) {
    const HttpError error(kind, url, cause);
    logger.info("{}: {}", error, cause);
    throw error;
}

} // namespace http
