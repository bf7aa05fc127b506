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

using Bundle = support::Owned<STACK_OF(X509_INFO), free_infos>;

/// The certificates and revocation lists of a PEM bundle, as OpenSSL reads them from a file of them, as its store and
/// curl's `--cacert` do: all of them, or none if one cannot be read. Other blocks, such as keys, are passed over.
Bundle read_bundle(BIO* lines) {
    return Bundle(PEM_X509_INFO_read_bio(lines, nullptr, empty_pass_phrase, nullptr));
}

/// Gives the number of certificates that it added.
int add_bundle(X509_STORE* store, const Bundle& bundle) {
    int certificates = 0;
    for (int index = 0; index < sk_X509_INFO_num(bundle.get()); ++index) {
        const X509_INFO* info = sk_X509_INFO_value(bundle.get(), index);
        if ((info->x509 != nullptr && X509_STORE_add_cert(store, info->x509) != 1) ||
            (info->crl != nullptr && X509_STORE_add_crl(store, info->crl) != 1)) {
            throw std::bad_alloc(); // a certificate that the store holds already is added again without fault
        }
        certificates += info->x509 != nullptr ? 1 : 0;
    }
    return certificates;
}

[[noreturn]] void refuse(std::string_view cause) {
    ERR_clear_error();
    fail(HttpError::Kind::Builder, "", cause);
}

// The bundle and the files of a directory are read here, as every file that the user names is, so that a FIFO cannot
// hold the program up beyond a signal. A location that cannot be read adds no trust, and the handshake then says so.
void add_system_roots(X509_STORE* store) {
    const auto file = support::find_variable("SSL_CERT_FILE");
    const auto directory = support::find_variable("SSL_CERT_DIR");
    if (file) {
        Bundle bundle;
        read_file_lines(*file, [&](BIO* lines) { bundle = read_bundle(lines); });
        if (bundle) {
            add_bundle(store, bundle);
        }
    }
    // A hashed directory is read on demand, where parsing the default bundle would double the time of a command.
    if (directory || !file) {
        add_hashed_directories(store, directory ? *directory : X509_get_default_cert_dir());
    }
    ERR_clear_error();
}

/// The roots that the operator names, or those built in, are read as OpenSSL reads a file of them.
void add_pem_roots(X509_STORE* store, std::string_view roots) {
    Bundle bundle;
    read_text_lines(roots, [&](BIO* lines) { bundle = read_bundle(lines); });
    if (!bundle) {
        refuse("the roots cannot be decoded");
    }
    // A file without a certificate is a mistake, and would trust nothing.
    if (add_bundle(store, bundle) == 0) {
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
