#include "http/trust.h"

#include "http/error.h"
#include "support/environment.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace http {
namespace {

[[noreturn]] void refuse(std::string_view cause) {
    ERR_clear_error();
    fail(HttpError::Kind::Builder, "", cause);
}

// A location that cannot be loaded adds no trust, and the handshake then says so.
void add_system_roots(X509_STORE* store) {
    const auto file = support::find_variable("SSL_CERT_FILE");
    const auto directory = support::find_variable("SSL_CERT_DIR");
    if (file) {
        X509_STORE_load_file(store, file->c_str());
    }
    // A hashed directory is read on demand, where parsing the default bundle would double the time of a command.
    if (directory || !file) {
        X509_STORE_load_path(store, directory ? directory->c_str() : X509_get_default_cert_dir());
    }
    ERR_clear_error();
}

void add_pem_roots(X509_STORE* store, std::string_view roots) {
    const support::Owned<BIO, BIO_free> input(BIO_new_mem_buf(roots.data(), static_cast<int>(roots.size())));
    const auto no_password = [](char*, int, int, void*) { return -1; };
    int count = 0;
    while (const support::Owned<X509, X509_free> root{PEM_read_bio_X509(input.get(), nullptr, no_password, nullptr)}) {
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
    if (std::exchange(system_roots_pending_, false)) {
        add_system_roots(store_.get());
    }
    return store_.get();
}

} // namespace http
