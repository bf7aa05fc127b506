/*
 * Runs an HTTP exchange through libcurl's multi interface. Constructing a Transfer configures an
 * easy handle, adds it to the connections that its client shares, and calls advance() until the
 * head of the answer is in or the exchange has ended. Within advance(), libcurl calls on_header
 * and on_body, which set head_complete_ and gather the body in received_. stream_to() then passes
 * that body on and keeps advancing until result_ is set. Handshakes are checked against the
 * client's TrustStore, and the subject of a refused certificate is kept for the error text that
 * fail() puts together.
 */
#include "http/transfer.h"

#include "support/environment.h"
#include "support/interrupt.h"
#include "support/text.h"

#include <openssl/ssl.h>

namespace http {
namespace {

using Kind = HttpError::Kind;

/// The proxy variables count in either case. libcurl by itself would pass over `HTTP_PROXY`.
std::optional<std::string> proxy_variable(const char* name) {
    auto value = support::find_variable(name);
    return value ? value : support::find_variable(support::ascii_lower(name).c_str());
}

/// The subject of the first certificate that the last handshake refused. libcurl tells only what was wrong with it.
std::string& rejected_certificate() {
    // One string serves the whole program, since the verify callback is handed no Transfer. Each
    // Transfer clears it before it starts, so that an older refusal is not blamed for a new
    // failure.
    static std::string subject;
    return subject;
}

// Returns OpenSSL's verdict unchanged, so it observes a refusal and never overrules one. The
// certificate may be null, as some errors concern none.
int note_rejection(int accepted, X509_STORE_CTX* context) {
    X509* certificate = X509_STORE_CTX_get_current_cert(context);
    if (accepted == 0 && certificate != nullptr && rejected_certificate().empty()) {
        std::array<char, 256> subject{};
        X509_NAME_oneline(X509_get_subject_name(certificate), subject.data(), subject.size());
        rejected_certificate() = subject.data();
    }
    return accepted;
}

CURLcode install_trust_store(CURL* /*handle*/, void* context, void* store) {
    auto* tls = static_cast<SSL_CTX*>(context);
    // The "set1" form takes a reference of its own, so freeing the SSL_CTX leaves the client's
    // store alive for the next connection. The verify mode is read back and set again, because
    // only the callback is to change.
    SSL_CTX_set1_cert_store(tls, static_cast<X509_STORE*>(store));
    SSL_CTX_set_verify(tls, SSL_CTX_get_verify_mode(tls), note_rejection);
    return CURLE_OK;
}

} // namespace

// The options must be declared before trust_store, whose initialiser reads them. The global set-up
// runs once, and its result is kept, so a failure is reported to every later client too.
ClientState::ClientState(ClientOptions client_options)
    : options(std::move(client_options)), trust_store(options.system_roots, options.roots) {
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    cookie_jar.reset(curl_share_init());
    connections.reset(curl_multi_init());
    if (started != CURLE_OK || !cookie_jar || !connections ||
        curl_share_setopt(cookie_jar.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
        throw HttpError(Kind::Builder, "", "libcurl cannot be set up");
    }
}

// libcurl reads the value as a C variadic argument and cannot convert it. The caller must pass the
// exact type that the option expects, hence 1L and the cast to curl_off_t.
void Transfer::set_option(CURLoption option, auto value) {
    if (const CURLcode code = curl_easy_setopt(handle_.get(), option, value); code != CURLE_OK) {
        throw HttpError(Kind::Builder, url_.to_string(), curl_easy_strerror(code));
    }
}

Transfer::Transfer(std::shared_ptr<ClientState> client, Url url, const Request& request,
                   const std::optional<std::string>& authorization)
    : client_(std::move(client)), url_(std::move(url)) {
    rejected_certificate().clear();
    set_route();
    set_trust();
    set_message(request, authorization);
    // libcurl keeps these pointers into the object, so a Transfer must stay where it was built.
    set_option(CURLOPT_ERRORBUFFER, error_text_.data());
    set_option(CURLOPT_HEADERFUNCTION, on_header);
    set_option(CURLOPT_HEADERDATA, this);
    set_option(CURLOPT_WRITEFUNCTION, on_body);
    set_option(CURLOPT_WRITEDATA, this);

    if (const CURLMcode code = curl_multi_add_handle(client_->connections.get(), handle_.get()); code != CURLM_OK) {
        throw HttpError(Kind::Builder, url_.to_string(), curl_multi_strerror(code));
    }
    // An exchange can end before its head does, which is a failed request. If the head is
    // complete, an error in result_ waits for stream_to(), which reports it as a failure of the
    // body.
    while (!head_complete_ && !result_) {
        advance();
    }
    if (!head_complete_) {
        fail(Kind::Request);
    }
}

void Transfer::set_route() {
    set_option(CURLOPT_URL, url_.address().c_str());
    set_option(CURLOPT_PROTOCOLS_STR, "http,https");

    const auto proxy = proxy_variable(url_.scheme() == "https" ? "HTTPS_PROXY" : "HTTP_PROXY");
    proxy_ = proxy.value_or(proxy_variable("ALL_PROXY").value_or(""));
    // An empty string, unlike no setting at all, stops libcurl from consulting the environment by
    // itself. The same holds for CURLOPT_NOPROXY below.
    set_option(CURLOPT_PROXY, proxy_.c_str());
    set_option(CURLOPT_NOPROXY, proxy_variable("NO_PROXY").value_or("").c_str());
    // Otherwise the blank line that ends a proxy's answer to CONNECT would reach on_header, which
    // could take it for the end of the real head.
    set_option(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

// The client's own store takes the place of libcurl's, so that no default is trusted by accident, nor loaded in vain.
void Transfer::set_trust() {
    for (const CURLoption location : {CURLOPT_CAINFO, CURLOPT_CAPATH, CURLOPT_PROXY_CAINFO, CURLOPT_PROXY_CAPATH}) {
        set_option(location, nullptr);
    }
    set_option(CURLOPT_SSL_CTX_FUNCTION, install_trust_store);
    set_option(CURLOPT_SSL_CTX_DATA, client_->trust_store.get());
    set_option(CURLOPT_SSL_VERIFYPEER, 1L);
    set_option(CURLOPT_SSL_VERIFYHOST, 2L);
}

void Transfer::set_message(const Request& request, const std::optional<std::string>& authorization) {
    const ClientOptions& options = client_->options;
    std::vector<std::string> lines = request.headers;
    lines.emplace_back("Expect:"); // no round trip for leave to send a large body
    if (authorization) {
        lines.push_back("Authorization: " + *authorization);
    }
    for (const std::string& line : lines) {
        headers_.reset(curl_slist_append(headers_.release(), line.c_str()));
        if (!headers_) {
            throw std::bad_alloc();
        }
    }
    // The list is not copied: headers_ has to outlive the handle's use of it.
    set_option(CURLOPT_HTTPHEADER, headers_.get());

    if (options.cookies) {
        set_option(CURLOPT_COOKIEFILE, ""); // switches the engine on, and reads no file
        set_option(CURLOPT_SHARE, client_->cookie_jar.get());
    }
    // On a kept connection that turns out to be closed, libcurl sends the request again by itself. The console may
    // have acted on the first one before the connection broke, so a change goes on a connection of its own.
    if (request.method != Method::Get) {
        set_option(CURLOPT_FRESH_CONNECT, 1L);
    }
    if (request.method == Method::Post) {
        // The size has to be set before the body is copied. Without it libcurl would measure the
        // body as a C string and stop at the first zero byte.
        set_option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set_option(CURLOPT_COPYPOSTFIELDS, request.body.data());
    } else if (request.method == Method::Delete) {
        set_option(CURLOPT_CUSTOMREQUEST, "DELETE");
    }
}

void Transfer::advance() {
    constexpr int longest_wait_ms = 1000;
    CURLM* connections = client_->connections.get();
    int count = 0;
    // Polled beside the connections, so that the descriptor becoming readable ends the wait at
    // once. A negative descriptor is left out, and the check after the poll then comes round
    // within about a second.
    curl_waitfd interrupt{support::interrupt_descriptor(), CURL_WAIT_POLLIN, 0};
    CURLMcode code = curl_multi_poll(connections, &interrupt, interrupt.fd >= 0 ? 1 : 0, longest_wait_ms, nullptr);
    support::throw_if_interrupted();
    if (code == CURLM_OK) {
        code = curl_multi_perform(connections, &count);
        // A signal that cut short the reading of a certificate left the handshake to fail for want of an issuer.
        support::throw_if_interrupted();
    }
    if (code != CURLM_OK) {
        throw HttpError(Kind::Request, url_.to_string(), curl_multi_strerror(code));
    }
    while (const CURLMsg* message = curl_multi_info_read(connections, &count)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle_.get()) {
            result_ = message->data.result;
        }
    }
}

// libcurl quotes a proxy that it cannot read, password and all.
void Transfer::fail(Kind kind) const {
    std::string cause = error_text_[0] != '\0' ? error_text_.data() : "incomplete answer";
    if (!proxy_.empty()) {
        const std::string hidden = hide_password(proxy_);
        for (auto at = cause.find(proxy_); at != std::string::npos; at = cause.find(proxy_, at + hidden.size())) {
            cause.replace(at, proxy_.size(), hidden);
        }
    }
    if (!rejected_certificate().empty()) {
        cause += fmt::format(" (certificate {})", rejected_certificate());
    }
    fail(kind, cause);
}

void Transfer::fail(Kind kind, const std::string& cause) const {
    http::fail(kind, url_.to_string(), cause);
}

// A blank line ends each head, including interim ones: after "100 Continue" the status is 100 and
// the wait goes on, after "200 OK" it is over. Returning any size but the one received would make
// libcurl abort.
std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, Transfer* self) noexcept {
    const std::string_view line(data, size * count);
    if ((line == "\r\n" || line == "\n") && self->status().code >= 200) {
        self->head_complete_ = true;
    }
    return line.size();
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, Transfer* self) noexcept {
    self->received_.append(data, size * count);
    return size * count;
}

Status Transfer::status() const {
    long code = 0;
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code);
    return {static_cast<int>(code)};
}

std::optional<std::string> Transfer::header(const char* name) const {
    curl_header* found = nullptr;
    // Asks for the first header of that name in the last answer, leaving out trailers and interim
    // heads. The value belongs to libcurl, so a copy is returned.
    if (curl_easy_header(handle_.get(), name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK) {
        return std::nullopt;
    }
    return found->value;
}

// The sink comes before the check of result_, so the last bytes are delivered even when the
// exchange then turns out to have failed. It may be called with an empty text.
void Transfer::stream_to(const support::Sink& sink) {
    while (true) {
        sink(received_);
        received_.clear();
        if (result_) {
            break;
        }
        advance();
    }
    if (result_ != CURLE_OK) {
        fail(Kind::Body);
    }
}

} // namespace http
