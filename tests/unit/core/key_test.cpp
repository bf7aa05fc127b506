/*
 * Checks which RSA and HMAC keys are read and how they are written back. RSA keys are assembled
 * from hexadecimal DER pieces: KeyInfo holds a sound key, a case replaces one or two of its
 * fields, and the enclosing lengths are then computed anew. A refusal thus comes from the changed
 * field and not from a wrong length. HMAC keys are plain hexadecimal strings inside a larger JSON
 * record.
 */
#include "checks.h"
#include "core/kalvo/data.h"

namespace mirkel_core {
namespace {

// DER is spelt in hexadecimal here, so that each case can break exactly one rule.
std::string der(const std::string& tag, const std::string& content) {
    // Two digits make a byte. Below 128 the length is one byte; otherwise 82 announces two length
    // bytes, so the 513 bytes of the largest modulus give 820201. DER wants the shortest form, so
    // this suits contents below 128 bytes or from 256 to 65535.
    const std::size_t size = content.size() / 2;
    return tag + fmt::format(fmt::runtime(size < 128 ? "{:02x}" : "82{:04x}"), size) + content;
}

const std::string rsa_encryption = der("06", "2a864886f70d010101");
// 512 bytes are 4096 bits. The leading 00 keeps the number positive, because a DER integer with
// its top bit set is negative.
const std::string largest_modulus = "00" + repeat("ff", 512);

struct KeyInfo {
    std::string algorithm = rsa_encryption + "0500";
    std::string unused_bits = "00";
    std::string modulus = largest_modulus;
    std::string exponent = "010001";
    // Appended after the outermost sequence, so no length covers it.
    std::string trailer{};

    std::string base64() const {
        // Both integers form a sequence, which becomes the content of the bit string after its
        // count of unused bits.
        const std::string numbers = der("30", der("02", modulus) + der("02", exponent));
        const std::string info = der("30", der("30", algorithm) + der("03", unused_bits + numbers));
        return support::encode_base64(support::decode_hex(info + trailer));
    }

    std::string json() const { return R"({"key_type":"RSA","public_key":")" + base64() + "\"}"; }
};

TEST(KalvoKey, TakesSoundRsaKeys) {
    // The exponents go from 3 to 2^33 - 1; the odd 2^33 + 1 is refused in the next test.
    for (const KeyInfo& key : {KeyInfo{}, KeyInfo{.exponent = "03"}, KeyInfo{.exponent = "01ffffffff"}}) {
        EXPECT_EQ(rewrite<KalvoKey>(key.json()), key.json());
    }
    const std::string pem = "-----BEGIN PUBLIC KEY-----\n" + KeyInfo{}.base64() + "\n-----END PUBLIC KEY-----\n";
    EXPECT_EQ(RsaPublicKey::from_pem(pem).to_string(), KeyInfo{}.base64());
    EXPECT_THAT(error_of([] { RsaPublicKey::from_pem("no key"); }), testing::HasSubstr("PEM error"));
}

TEST(KalvoKey, RefusesEachBrokenRule) {
    const std::string malformed = "SPKI cryptographic key data malformed";
    // The modulus of 256 bytes lacks its leading 00 and so is negative. With one unused bit, the
    // exponent ends in 00 so that this bit is zero, as DER demands, and the refusal comes from the
    // key check and not from the ASN.1 reader. The later moduli have 4097 bits, are even, or equal
    // the exponent. The exponents are too small, even and too large.
    expect_refusals(rewrite<KalvoKey>,
                    {
                        {R"({"key_type":"hmac"})", "unknown variant `hmac`, expected `HMAC` or `RSA`"},
                        {R"(["RSA",""])", "ASN.1 error: "},
                        {KeyInfo{.trailer = "00"}.json(), "ASN.1 error: "},
                        {KeyInfo{.modulus = repeat("ff", 256)}.json(), "ASN.1 error: "},
                        {KeyInfo{.algorithm = der("06", "2a8648ce3d0201")}.json(),
                         "unknown/unsupported algorithm OID: 1.2.840.10045.2.1"},
                        {KeyInfo{.algorithm = rsa_encryption}.json(), "AlgorithmIdentifier parameters missing"},
                        {KeyInfo{.algorithm = rsa_encryption + "020101"}.json(), malformed},
                        {KeyInfo{.unused_bits = "01", .exponent = "010000"}.json(), malformed},
                        {KeyInfo{.modulus = "01" + repeat("ff", 512)}.json(), malformed},
                        {KeyInfo{.modulus = "7f0000fe"}.json(), malformed},
                        {KeyInfo{.modulus = "010001"}.json(), malformed},
                        {KeyInfo{.exponent = "01"}.json(), malformed},
                        {KeyInfo{.exponent = "04"}.json(), malformed},
                        {KeyInfo{.exponent = "0200000001"}.json(), malformed},
                    });
}

TEST(KalvoData, ReadsHmacKeys) {
    const auto with_key = [](const std::string& key) {
        return R"({"hmac_key":)" + key + R"(,"approval_list":{"hashes":{}}})";
    };
    const auto digits = [](const std::string& text) { return '"' + text + '"'; };
    // Capital digits are accepted and written in lower case. A null verification_key is dropped.
    // hmac_key may be absent, but the refusals below show that it may not be null.
    expect_outcomes(rewrite<KalvoData>,
                    {
                        {with_key(digits(repeat("AB", 64))), with_key(digits(repeat("ab", 64)))},
                        {R"({"verification_key":null,"approval_list":[{}]})", R"({"approval_list":{"hashes":{}}})"},
                    });
    // 128 digits make the 64 bytes. 130 digits give 65 bytes, and a bad digit is reported before
    // the wrong length.
    expect_refusals(rewrite<KalvoData>, {
                                            {with_key("null"), "invalid type: null, expected a string"},
                                            {with_key(digits(repeat("a", 127))), "Odd number of digits"},
                                            {with_key(digits(repeat("a", 130))), "hex string is not 64 bytes long"},
                                            {with_key(digits("aaaaag")), "Invalid character 'g' at position 5"},
                                            {"[]", "expected struct KalvoData with 3 elements"},
                                        });
}

} // namespace
} // namespace mirkel_core
