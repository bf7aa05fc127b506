#include "http/client.h"

#include "http/charset.h"
#include "http/transfer.h"

#include <algorithm>

namespace http {
namespace {

using Kind = HttpError::Kind;

constexpr int most_redirects = 10;

bool is_spoken(const std::optional<Url>& url) {
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

bool redirect_turns_into_get(int status, Method method) {
    return status == 303 || (status < 303 && method == Method::Post);
}

bool is_forbidden_in_header(char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F';
}

Url redirect_target(const Url& from, const std::string& location, Redirects policy) {
    const std::optional<Url> target = from.join(location);
    if (!target || !is_spoken(target)) {
        throw HttpError(Kind::Redirect, from.to_string(), "the target is not an http or https URL");
    }
    if (policy == Redirects::FollowSecurely && target->scheme() != "https") {
        throw HttpError(Kind::Redirect, from.to_string(), "the target is not an https URL");
    }
    return *target;
}

} // namespace

Client::Client(ClientOptions options) {
    if (options.bearer_token && std::ranges::any_of(*options.bearer_token, is_forbidden_in_header)) {
        support::fail("failed to parse header value");
    }
    state_ = std::make_shared<ClientState>(std::move(options));
}

// Redirects are followed here and not by libcurl, so that the token and the proxy are decided anew for each hop.
Response Client::send(Request request) const {
    const std::optional<Url> first = Url::parse(request.url);
    if (!first || !is_spoken(first)) {
        throw HttpError(Kind::Builder, first ? first->to_string() : "", "not an http or https URL");
    }

    const ClientOptions& options = state_->options;
    Url url = *first;
    bool with_token = true;
    for (int redirects = 0; redirects <= most_redirects; ++redirects) {
        Response response(std::make_unique<Transfer>(state_, url, request, with_token));
        const Status status = response.status();
        const auto location = response.header("Location");
        if (options.redirects == Redirects::Return || !status.is_redirect() || !location) {
            return response;
        }

        url = redirect_target(url, *location, options.redirects);
        with_token = with_token && url.origin() == first->origin();
        if (redirect_turns_into_get(status.code, request.method)) {
            request = {Method::Get, url.to_string()};
        }
    }
    throw HttpError(Kind::Redirect, first->to_string(), "too many redirects");
}

Response::Response(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&&) noexcept = default;
Response::~Response() = default;

Status Response::status() const {
    return transfer_->status();
}

std::optional<std::string> Response::header(const char* name) const {
    return transfer_->header(name);
}

void Response::error_for_status() const {
    if (status().is_error()) {
        support::fail("HTTP status {} error ({}) for url ({})", status().code < 500 ? "client" : "server", status(),
                      transfer_->url());
    }
}

void Response::stream_to(const support::Sink& sink) {
    transfer_->stream_to(sink);
}

std::string Response::bytes() {
    std::string body;
    stream_to([&](std::string_view piece) { body += piece; });
    return body;
}

std::string Response::text() {
    return decode_text(bytes(), header("Content-Type").value_or(""));
}

} // namespace http
