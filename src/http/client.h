#pragma once

#include "http/error.h"
#include "http/status.h"
#include "http/url.h"
#include "support/bytes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace http {

class ClientState;
class Transfer;

enum class Redirects {
    Follow, ///< except from a request that began over https to another scheme
    Return, ///< a redirect is an answer like any other
};

struct ClientOptions {
    bool cookies = false;
    /// Sent with every request whose URL has no credentials of its own. Those, like the token, never go along a
    /// redirect to another host, port or scheme.
    std::optional<std::string> bearer_token{};
    bool system_roots = true;
    /// Further roots, as PEM. A text without a certificate is refused.
    std::optional<std::string> roots{};
    Redirects redirects = Redirects::Follow;
};

enum class Method { Get, Post, Delete };

struct Request {
    Method method;
    std::string url;
    /// Each as "Name: value".
    std::vector<std::string> headers{};
    std::string body{};
};

/// An answer whose head has arrived. Its body can be read once.
class Response {
public:
    explicit Response(std::unique_ptr<Transfer> transfer);
    Response(Response&&) noexcept;
    ~Response();

    Status status() const;
    std::optional<std::string> header(const char* name) const;

    /// Throws for a status from 400 to 599.
    void error_for_status() const;

    /// Passes the body on as it arrives.
    void stream_to(const support::Sink& sink);
    std::string bytes();
    /// The body as UTF-8, whatever character set it came in.
    std::string text();

private:
    std::unique_ptr<Transfer> transfer_;
};

/// Speaks http and https, always verifies certificates and host names, and honours the proxy variables. Copies share
/// their connections and cookies. Failures are `HttpError`s.
class Client {
public:
    explicit Client(ClientOptions options = {});

    Response send(Request request) const;
    Response get(std::string url) const { return send({Method::Get, std::move(url)}); }
    Response get(const Url& url) const { return send(url, {Method::Get, url.address()}); }

private:
    Response send(const Url& first, Request request) const;
    std::optional<std::string> authorization(const Url& first) const;

    std::shared_ptr<ClientState> state_;
};

} // namespace http
