#pragma once

// The side of the client that faces libcurl.

#include "http/client.h"
#include "http/trust.h"
#include "support/owned.h"

#include <curl/curl.h>

#include <array>

namespace http {

/// What the requests of one client share.
class ClientState {
public:
    explicit ClientState(ClientOptions client_options);

    const ClientOptions options;
    TrustStore trust_store;
    support::Owned<CURLSH, curl_share_cleanup> cookie_jar;
    support::Owned<CURLM, curl_multi_cleanup> connections;
};

/// One request and its answer, with no redirect followed.
class Transfer {
public:
    /// Sends the request, with the header "Authorization" if given, and waits for the head of the answer.
    Transfer(std::shared_ptr<ClientState> client, Url url, const Request& request,
             const std::optional<std::string>& authorization);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const Url& url() const { return url_; }
    Status status() const;
    std::optional<std::string> header(const char* name) const;
    void stream_to(const support::Sink& sink);

    /// Throws for this exchange, and logs the cause, which only the error's debug text holds.
    [[noreturn]] void fail(HttpError::Kind kind, const std::string& cause) const;

private:
    void set_option(CURLoption option, auto value);
    void set_route();
    void set_trust();
    void set_message(const Request& request, const std::optional<std::string>& authorization);

    /// Waits for the network and takes in what it has brought.
    void advance();
    /// Fails with what libcurl has to say.
    [[noreturn]] void fail(HttpError::Kind kind) const;

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, Transfer* self) noexcept;
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, Transfer* self) noexcept;

    std::shared_ptr<ClientState> client_;
    Url url_;
    /// As the environment gives it, which may be no URL at all.
    std::string proxy_;
    bool head_complete_ = false;
    /// Body that has arrived and has not been passed on. libcurl reads a bounded amount at a time.
    std::string received_;
    std::optional<CURLcode> result_;
    std::array<char, CURL_ERROR_SIZE> error_text_{};
    support::Owned<curl_slist, curl_slist_free_all> headers_;
    // Last, so that it goes before everything it refers to. Its clean-up also takes it out of the connections.
    support::Owned<CURL, curl_easy_cleanup> handle_{curl_easy_init()};
};

} // namespace http
