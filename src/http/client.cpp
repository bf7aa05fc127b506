#include "http/client.h"

#include "http/charset.h"
#include "http/transfer.h"
#include "support/encoding.h"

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

/// Where a redirect from `from` leads, for a request that began at `first`. What began over https stays on https: its
/// body would otherwise go out in the clear, and anyone on the way could answer in the server's name.
Url redirect_target(const Url& first, const Url& from, const std::string& location) {
    const std::optional<Url> target = from.join(location);
    if (!target || !is_spoken(target)) {
        fail(Kind::Redirect, from.to_string(), "the target is not an http or https URL");
    }
    if (first.scheme() == "https" && target->scheme() != "https") {
        fail(Kind::Redirect, from.to_string(), fmt::format("the target {} is not an https URL", target->to_string()));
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

Response Client::send(Request request) const {
    const std::optional<Url> first = Url::parse(request.url);
    if (!first) {
        throw HttpError(Kind::Builder, "", "not an http or https URL");
    }
    return send(*first, std::move(request));
}

// Redirects are followed here and not by libcurl, so that the credentials and the proxy are decided anew for each hop.
Response Client::send(const Url& first, Request request) const {
    if (!is_spoken(first)) {
        throw HttpError(Kind::Builder, first.to_string(), "not an http or https URL");
    }

    const ClientOptions& options = state_->options;
    const std::optional<std::string> credentials = authorization(first);
    Url url = first;
    bool at_first_origin = true;
    for (int redirects = 0; redirects <= most_redirects; ++redirects) {
        Response response(
            std::make_unique<Transfer>(state_, url, request, at_first_origin ? credentials : std::nullopt));
        const Status status = response.status();
        const auto location = response.header("Location");
        if (options.redirects == Redirects::Return || !status.is_redirect() || !location) {
            return response;
        }

        url = redirect_target(first, url, *location);
        // The exchange is finished before the next begins: what is left of its body would otherwise be read as the
        // next answer on the same connection.
        response.bytes();
        at_first_origin = at_first_origin && url.origin() == first.origin();
        if (redirect_turns_into_get(status.code, request.method)) {
            request = {Method::Get, url.address()};
        }
    }
    fail(Kind::Redirect, first.to_string(), "too many redirects");
}

/// The value of the header "Authorization" for the origin of `first`.
std::optional<std::string> Client::authorization(const Url& first) const {
    if (const auto& credentials = first.credentials()) {
        return "Basic " + support::encode_base64(support::as_bytes(credentials->user + ":" + credentials->password));
    }
    if (const auto& token = state_->options.bearer_token) {
        return "Bearer " + *token;
    }
    return std::nullopt;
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
    stream_to([&](std::string_view piece) {
        if (body.size() + piece.size() > support::largest_document) {
            transfer_->fail(Kind::Body, fmt::format("the body is longer than {} MiB", support::largest_document >> 20));
        }
        body += piece;
    });
    return body;
}

std::string Response::text() {
    return decode_text(bytes(), header("Content-Type").value_or(""));
}

} // namespace http
