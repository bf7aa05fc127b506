#pragma once

#include "support/owned.h"

#include <openssl/x509_vfy.h>

#include <string_view>

namespace http {

using TrustStore = support::Owned<X509_STORE, X509_STORE_free>;

/// A store of every certificate in the PEM text `roots` and, if asked, of the system's roots. Those are at
/// `SSL_CERT_FILE` and `SSL_CERT_DIR` if either is set, else in the default directory.
TrustStore make_trust_store(bool with_system_roots, std::string_view roots);

} // namespace http
