#pragma once

#include "support/owned.h"

#include <openssl/x509_vfy.h>

#include <optional>
#include <string>

namespace http {

/// The certificates and revocation lists of a PEM text, read as OpenSSL reads a bundle, and, if asked for, the system's
/// roots. Those are at `SSL_CERT_FILE` and `SSL_CERT_DIR` if either is set, else in the default directory. An encrypted
/// certificate is read with an empty pass phrase, and nothing is asked (`pass_phrase.h`).
class TrustStore {
public:
    /// Throws if `roots` holds no certificate, or a block that OpenSSL would refuse in a bundle.
    TrustStore(bool with_system_roots, const std::optional<std::string>& roots);

    /// Loads the system's roots at the first call: many clients never send a request.
    X509_STORE* get();

private:
    support::Owned<X509_STORE, X509_STORE_free> store_{X509_STORE_new()};
    bool system_roots_pending_;
};

} // namespace http
