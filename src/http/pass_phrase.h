#pragma once

namespace http {

/// The pass phrase of every read of roots, as a `pem_password_cb`: an empty one, and nothing is asked. OpenSSL's store
/// reads its files so (`X509_load_cert_file`, `X509_load_cert_crl_file`, with "" for its default callback). So a block
/// encrypted with an empty pass phrase is read, and one encrypted with another fails as a bad decrypt. Without a
/// callback and its data, OpenSSL would ask for one on the terminal, and wait.
inline int empty_pass_phrase(char* /*buffer*/, int /*size*/, int /*writing*/, void* /*data*/) noexcept {
    return 0;
}

} // namespace http
