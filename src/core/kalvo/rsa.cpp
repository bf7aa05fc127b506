/*
 * Accepts an RSA public key only if its DER SubjectPublicKeyInfo keeps every rule checked here,
 * then stores those same bytes. `from_pem` unwraps the text and hands over to `from_der`, which
 * opens three nested sequences: the outer pair, the algorithm identifier, and the modulus and
 * exponent inside the bit string. Faults of form end in `refuse_encoding`, unacceptable key
 * contents mostly in `refuse_key`; both throw.
 */
#include "core/kalvo/rsa.h"

#include "support/encoding.h"
#include "support/error.h"
#include "support/owned.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <array>

namespace mirkel_core {
namespace {

using support::ByteView;
using support::Owned;

constexpr int largest_modulus_bits = 4096;
constexpr int largest_exponent_bits = 33;

[[noreturn]] void refuse_encoding(std::string_view reason) {
    // OpenSSL queues errors per thread. Without this, a later and unrelated call could appear to
    // have failed with what is left over from this one.
    ERR_clear_error();
    support::fail("ASN.1 error: {}", reason);
}

[[noreturn]] void refuse_key() {
    support::fail("SPKI cryptographic key data malformed");
}

// `OPENSSL_free` is a macro, so it needs a function around it to serve as the deleter of an
// `Owned`.
void free_memory(void* memory) {
    OPENSSL_free(memory);
}

void free_sequence(ASN1_SEQUENCE_ANY* sequence) {
    sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free);
}

// The view borrows the string's memory and is valid only as long as the structure that owns the
// string.
ByteView content_of(const ASN1_STRING* string) {
    return {ASN1_STRING_get0_data(string), static_cast<std::size_t>(ASN1_STRING_length(string))};
}

/// A DER sequence of one or two values. OpenSSL's own key parser would hide which rule a key breaks.
class Sequence {
public:
    explicit Sequence(ByteView der) {
        const unsigned char* cursor = der.data();
        values_.reset(der.empty() ? nullptr : d2i_ASN1_SEQUENCE_ANY(nullptr, &cursor, static_cast<long>(der.size())));
        if (!values_ || size() > 2) {
            refuse_encoding("not the expected sequence");
        }
        // The decoder takes BER and stops at the end of the value. Only DER with nothing after it encodes to itself.
        unsigned char* encoded = nullptr;
        // Given a null pointer, the encoder allocates the buffer itself, so the buffer has to be
        // freed here.
        const int length = i2d_ASN1_SEQUENCE_ANY(values_.get(), &encoded);
        const Owned<unsigned char, free_memory> owned(encoded);
        // The sign is tested first because a negative length would become a huge size in the view.
        if (length < 0 || !std::ranges::equal(der, ByteView(encoded, length))) {
            refuse_encoding("not canonical DER, or followed by other data");
        }
    }

    int size() const { return sk_ASN1_TYPE_num(values_.get()); }

    // An index past the end gives false, so a missing value and one of the wrong type are treated
    // alike.
    bool holds(int index, int type) const {
        return index < size() && ASN1_TYPE_get(sk_ASN1_TYPE_value(values_.get(), index)) == type;
    }

    // Returns the union inside the ASN1_TYPE, which has no type name, hence `auto`. The caller
    // must read the member that matches `type`, and only while this Sequence lives.
    const auto& at(int index, int type) const {
        if (!holds(index, type)) {
            refuse_encoding(fmt::format("expected {}", ASN1_tag2str(type)));
        }
        return sk_ASN1_TYPE_value(values_.get(), index)->value;
    }

    Owned<BIGNUM, BN_free> number_at(int index) const {
        Owned<BIGNUM, BN_free> number(ASN1_INTEGER_to_BN(at(index, V_ASN1_INTEGER).integer, nullptr));
        if (!number || BN_is_negative(number.get()) != 0) {
            refuse_encoding("expected an unsigned INTEGER");
        }
        return number;
    }

private:
    Owned<ASN1_SEQUENCE_ANY, free_sequence> values_;
};

// The order decides the message: a foreign algorithm is named by its dotted OID before its
// parameters are looked at. For RSA the parameters must be present and NULL.
void check_algorithm(const Sequence& algorithm) {
    const ASN1_OBJECT* identifier = algorithm.at(0, V_ASN1_OBJECT).object;
    if (OBJ_obj2nid(identifier) != NID_rsaEncryption) {
        std::array<char, 128> dotted{};
        OBJ_obj2txt(dotted.data(), dotted.size(), identifier, 1);
        support::fail("unknown/unsupported algorithm OID: {}", dotted.data());
    }
    if (algorithm.size() == 1) {
        support::fail("AlgorithmIdentifier parameters missing");
    }
    if (!algorithm.holds(1, V_ASN1_NULL)) {
        refuse_key();
    }
}

// An odd exponent other than one is at least 3, and it must also be below the modulus. A modulus
// of zero fails as even.
void check_numbers(const Sequence& key) {
    const auto modulus = key.number_at(0);
    const auto exponent = key.number_at(1);
    const bool sound = BN_num_bits(modulus.get()) <= largest_modulus_bits && BN_is_odd(modulus.get()) != 0 &&
                       BN_num_bits(exponent.get()) <= largest_exponent_bits && BN_is_odd(exponent.get()) != 0 &&
                       BN_is_one(exponent.get()) == 0 && BN_cmp(exponent.get(), modulus.get()) < 0;
    if (!sound) {
        refuse_key();
    }
}

} // namespace

RsaPublicKey RsaPublicKey::from_der(support::Bytes der) {
    const Sequence info(der);
    // For a nested SEQUENCE, OpenSSL keeps the whole encoding, tag and length included, so the
    // content can be parsed as a Sequence again.
    const Sequence algorithm(content_of(info.at(0, V_ASN1_SEQUENCE).sequence));
    const ASN1_BIT_STRING* key = info.at(1, V_ASN1_BIT_STRING).bit_string;
    check_algorithm(algorithm);
    // The low three bits of `flags` count the unused bits at the end of the bit string. A key is
    // whole bytes, so the count must be 0.
    if (const long unused_bits = key->flags & 7; unused_bits != 0) {
        refuse_key();
    }
    check_numbers(Sequence(content_of(key)));
    return RsaPublicKey(std::move(der));
}

RsaPublicKey RsaPublicKey::from_pem(std::string_view pem) {
    const Owned<BIO, BIO_free> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // Without a callback, OpenSSL would ask for a password on the terminal when a block is
    // encrypted. Returning -1 makes the read fail instead.
    const auto no_password = [](char*, int, int, void*) { return -1; };
    unsigned char* der = nullptr;
    long length = 0;
    if (!input ||
        PEM_bytes_read_bio(&der, &length, nullptr, PEM_STRING_PUBLIC, input.get(), no_password, nullptr) != 1) {
        refuse_encoding("PEM error: no PUBLIC KEY block found");
    }
    // Frees the buffer on return and also when `from_der` throws; `from_der` gets its own copy.
    const Owned<unsigned char, free_memory> owned(der);
    return from_der({der, der + length});
}

std::string RsaPublicKey::to_string() const {
    return support::encode_base64(der_);
}

} // namespace mirkel_core
