#pragma once

#include <openssl/x509_vfy.h>

#include <string_view>

namespace http {

/// Makes `store` look for an issuer in hashed directories, as OpenSSL names their files: `<hash of the name>.<n>`, from
/// 0 up to the first that is missing. An entry that yields no certificate is passed over, whatever it is. `directories`
/// is a list separated by ':'. Only the files of the names that a verification asks for are read, and through the
/// program's own reads, so that a FIFO among them waits no longer than a signal.
void add_hashed_directories(X509_STORE* store, std::string_view directories);

} // namespace http
