#include "http/trust.h"

#include "http/error.h"
#include "http/file_lines.h"
#include "http/hashed_directory.h"
#include "http/pass_phrase.h"
#include "support/environment.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace http {
namespace {

void free_infos(STACK_OF(X509_INFO) * infos) {
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
}

[[noreturn]] void refuse(std::string_view cause) {
    ERR_clear_error();
    fail(HttpError::Kind::Builder, "", cause);
}

/// The certificates and revocation lists of a PEM bundle, as OpenSSL would load them from the file itself: all of
/// them, or none if one cannot be read.
void add_bundle(X509_STORE* store, const std::string& path) {
    support::Owned<STACK_OF(X509_INFO), free_infos> infos;
    read_file_lines(
        path, [&](BIO* lines) { infos.reset(PEM_X509_INFO_read_bio(lines, nullptr, empty_pass_phrase, nullptr)); });
    for (int index = 0; infos && index < sk_X509_INFO_num(infos.get()); ++index) {
        const X509_INFO* info = sk_X509_INFO_value(infos.get(), index);
        if (info->x509 != nullptr) {
            X509_STORE_add_cert(store, info->x509);
        }
        if (info->crl != nullptr) {
            X509_STORE_add_crl(store, info->crl);
        }
    }
}

// The bundle and the files of a directory are read here, as every file that the user names is, so that a FIFO cannot
// hold the program up beyond a signal. A location that cannot be read adds no trust, and the handshake then says so.
void add_system_roots(X509_STORE* store) {
    const auto file = support::find_variable("SSL_CERT_FILE");
    const auto directory = support::find_variable("SSL_CERT_DIR");
    if (file) {
        add_bundle(store, *file);
    }
    // A hashed directory is read on demand, where parsing the default bundle would double the time of a command.
    if (directory || !file) {
        add_hashed_directories(store, directory ? *directory : X509_get_default_cert_dir());
    }
    ERR_clear_error();
}

void add_pem_roots(X509_STORE* store, std::string_view roots) {
    const support::Owned<BIO, BIO_free> input(BIO_new_mem_buf(roots.data(), static_cast<int>(roots.size())));
    int count = 0;
    while (const support::Owned<X509, X509_free> root{
        PEM_read_bio_X509(input.get(), nullptr, empty_pass_phrase, nullptr)}) {
        if (X509_STORE_add_cert(store, root.get()) != 1) {
            refuse("a root certificate cannot be added");
        }
        ++count;
    }
    if (ERR_GET_REASON(ERR_peek_last_error()) != PEM_R_NO_START_LINE) {
        refuse("a root certificate cannot be decoded");
    }
    // Other blocks, such as keys, are passed over: a file without a certificate is a mistake, and would trust nothing.
    if (count == 0) {
        refuse("the roots hold no certificate");
    }
    ERR_clear_error();
}

} // namespace

TrustStore::TrustStore(bool with_system_roots, const std::optional<std::string>& roots)
    : system_roots_pending_(with_system_roots) {
    if (!store_) {
        throw std::bad_alloc();
    }
    // What the operator names as a root is one, self-signed or not.
    X509_STORE_set_flags(store_.get(), X509_V_FLAG_PARTIAL_CHAIN);
    if (roots) {
        add_pem_roots(store_.get(), *roots);
    }
}

X509_STORE* TrustStore::get() {
    if (system_roots_pending_) {
        add_system_roots(store_.get());
        system_roots_pending_ = false; // not before: a signal may cut the reading short, and the next command retries
    }
    return store_.get();
}

} // namespace http
