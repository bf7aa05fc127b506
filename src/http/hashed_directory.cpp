#include "http/hashed_directory.h"

#include "http/file_lines.h"
#include "http/pass_phrase.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/owned.h"
#include "support/text.h"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace http {
namespace {

using Directories = std::vector<std::string>;

Directories* directories_of(const X509_LOOKUP* lookup) {
    return static_cast<Directories*>(X509_LOOKUP_get_method_data(lookup));
}

/// Adds the certificates of one file to the store, up to the first that is damaged, and passes over any other text.
void add_certificates(X509_STORE* store, const std::string& path) {
    std::vector<support::Owned<X509, X509_free>> certificates;
    read_file_lines(path, [&](BIO* lines) {
        while (support::Owned<X509, X509_free> certificate{
            PEM_read_bio_X509_AUX(lines, nullptr, empty_pass_phrase, nullptr)}) {
            certificates.push_back(std::move(certificate));
        }
    });
    for (const auto& certificate : certificates) {
        X509_STORE_add_cert(store, certificate.get());
    }
}

/// A certificate of that name in the store, which keeps it as long as it lives.
X509* held_certificate(X509_STORE* store, const X509_NAME* name) {
    if (X509_STORE_lock(store) != 1) {
        return nullptr;
    }
    X509* certificate =
        X509_OBJECT_get0_X509(X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name));
    X509_STORE_unlock(store);
    return certificate;
}

X509* look_up(X509_STORE* store, const Directories& directories, const X509_NAME* name) {
    int hashed = 0;
    const unsigned long hash = X509_NAME_hash_ex(name, nullptr, nullptr, &hashed);
    if (hashed != 1) {
        return nullptr;
    }
    for (const std::string& directory : directories) {
        // Whatever OpenSSL is linked, the suffixes are walked as its current releases (3.0.22, 3.5.10) walk them: up
        // to the first that is missing, past an entry that yields no certificate, as a renewal may leave behind.
        for (int suffix = 0;; ++suffix) {
            // Names that cannot be opened may be many, and none of them waits in a read.
            support::throw_if_interrupted();
            const std::string path = fmt::format("{}/{:08x}.{}", directory, hash, suffix);
            if (!support::has_entry(path)) {
                break;
            }
            add_certificates(store, path);
        }
        if (X509* certificate = held_certificate(store, name)) {
            return certificate;
        }
    }
    return nullptr;
}

// Runs inside a verification, inside libcurl: nothing may be thrown through them. A signal that cuts a read short
// leaves the issuer unfound, and the transfer reports the interrupt once the handshake has failed.
int get_by_subject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* found) noexcept {
    // The store checks no revocation, so only certificates are asked for.
    if (type != X509_LU_X509) {
        return 0;
    }
    X509* certificate = nullptr;
    ERR_set_mark();
    try {
        certificate = look_up(X509_LOOKUP_get_store(lookup), *directories_of(lookup), name);
    } catch (...) { // NOLINT(bugprone-empty-catch): an interrupt most often, see above
    }
    ERR_pop_to_mark();
    // OpenSSL's own lookups hand back the store's certificate without a reference, and the caller takes one. So this
    // one gives back at once the reference that `set1` takes.
    if (certificate == nullptr || X509_OBJECT_set1_X509(found, certificate) != 1) {
        return 0;
    }
    X509_free(certificate);
    return 1;
}

int make_directories(X509_LOOKUP* lookup) noexcept {
    auto* directories = new (std::nothrow) Directories;
    return directories != nullptr ? X509_LOOKUP_set_method_data(lookup, directories) : 0;
}

void free_directories(X509_LOOKUP* lookup) noexcept {
    delete directories_of(lookup);
}

/// Never freed: a store that a static object owns may be freed after any other static object.
X509_LOOKUP_METHOD* hashed_directory_method() {
    static X509_LOOKUP_METHOD* const method = [] {
        X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("hashed directory, read without blocking");
        if (made == nullptr || X509_LOOKUP_meth_set_new_item(made, make_directories) != 1 ||
            X509_LOOKUP_meth_set_free(made, free_directories) != 1 ||
            X509_LOOKUP_meth_set_get_by_subject(made, get_by_subject) != 1) {
            throw std::bad_alloc();
        }
        return made;
    }();
    return method;
}

} // namespace

void add_hashed_directories(X509_STORE* store, std::string_view directories) {
    X509_LOOKUP* lookup = X509_STORE_add_lookup(store, hashed_directory_method());
    if (lookup == nullptr) {
        throw std::bad_alloc();
    }
    Directories& list = *directories_of(lookup);
    for (const std::string_view directory : support::split(directories, ':')) {
        if (!directory.empty() && std::ranges::find(list, directory) == list.end()) {
            list.emplace_back(directory);
        }
    }
}

} // namespace http
