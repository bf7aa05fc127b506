#pragma once

#include "support/owned.h"

#include <openssl/x509_vfy.h>

#include <string_view>

namespace http {

/// Every certificate in a PEM text and, if asked for, the system's roots. Those are at `SSL_CERT_FILE` and
/// `SSL_CERT_DIR` if either is set, else in the default directory.
class TrustStore {
public:
    /// Throws if a certificate in `roots` is damaged.
    TrustStore(bool with_system_roots, std::string_view roots);

    /// Loads the system's roots at the first call: many clients never send a request.
    X509_STORE* get();

private:
    support::Owned<X509_STORE, X509_STORE_free> store_{X509_STORE_new()};
    bool system_roots_pending_;
};

} // namespace http
