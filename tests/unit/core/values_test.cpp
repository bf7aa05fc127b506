/*
 * Checks the small text types: identifiers, digests, names, hostnames, email and IP addresses. A
 * case parses a text and prints it, and the expected string is either the canonical form or the
 * message of the error. Many inputs break two rules at once, which fixes the order of the checks,
 * so reordering them in a parser can fail a test even though the same texts are refused.
 */
#include "checks.h"
#include "core/email.h"
#include "core/image.h"
#include "core/ip_address.h"

namespace mirkel_core {
namespace {

template <class T>
std::string reprint(const std::string& text) {
    // An error thrown by from_str passes through, and its message is then compared like a result.
    return T::from_str(text).to_string();
}

TEST(ObjectId, ParsesEitherCase) {
    // Capital digits are turned into small ones. The index of a bad character counts from 0, so
    // the 'g' after ten digits is at 10.
    expect_outcomes(
        [](const std::string& text) { return ObjectId::parse_str(text).to_string(); },
        {
            {"0123456789ABCDEFabcdef01", "0123456789abcdefabcdef01"},
            {"abc", R"(provided hex string representation must be exactly 12 bytes, instead got: "abc", length 3)"},
            {"0123456789g123456789abcd",
             R"(invalid character 'g' was found at index 10 in the provided hex string: "0123456789g123456789abcd")"},
        });
    EXPECT_NE(ObjectId::generate(), ObjectId::generate());
}

TEST(Sha256Digest, ParsesLowerCaseOnly) {
    // Unlike an identifier, a digest may not contain capitals. The 63 exclamation marks are
    // reported for their length, so the length is checked before the symbols.
    expect_outcomes(reprint<Sha256Digest>, {
                                               {repeat("0f", 32), repeat("0f", 32)},
                                               {repeat("0", 10) + "A" + repeat("0", 53), "invalid symbol at 10"},
                                               {repeat("!", 63), "invalid length at 63"},
                                           });
}

TEST(Name, ChecksLengthThenPattern) {
    // The limit counts bytes although the message speaks of characters: 40 letters of two bytes
    // give 80. A name needs at least two characters and may not end in a space. The final line
    // break guards against a pattern whose end anchor would match before it.
    expect_outcomes(reprint<Name<RoleNameValidator>>,
                    {
                        {"ops-team_2 x", "ops-team_2 x"},
                        {repeat("a", 64), repeat("a", 64)},
                        {repeat("\u00E9", 40), "the maximum name length is 64 but 80 characters found"},
                        {"", "name is empty"},
                        {"a", "invalid name"},
                        {"ops ", "invalid name"},
                        {"a:b", "invalid name"},
                        {"ab\n", "invalid name"},
                    });
    expect_outcomes(reprint<Name<OrganizationNameValidator>>,
                    {{repeat("a", 101), "the maximum name length is 100 but 101 characters found"}});
    expect_outcomes(reprint<Name<SubjectNameValidator>>, {{"u|1@x", "u|1@x"}, {"user.name", "invalid name"}});
    // Here a space at the end is allowed, but a digit at the start is not.
    expect_outcomes(reprint<Name<EmailNameValidator>>, {{"Jo 2 ", "Jo 2 "}, {"2Jo", "invalid name"}});
}

TEST(Hostname, ReportsTheFirstFault) {
    // Three labels of 63 with their dots make 192, and 61 more reach the limit of 253.
    const std::string longest = repeat(repeat("a", 63) + ".", 3) + repeat("B", 61);
    // Length comes first, then characters, then the labels from left to right. So ".web_1" is
    // reported for its underscore and not for the empty label, and "a-.-b" for the end of its
    // first label. Within a label, length is checked before the start and the start before the
    // end.
    expect_outcomes(reprint<Hostname>, {
                                           {longest, longest},
                                           {longest + "_", "hostname longer than 253 characters: 254"},
                                           {"", "hostname is empty"},
                                           {".web_1", "hostname contains invalid character"},
                                           {"a.", "hostname label is empty"},
                                           {repeat("-", 64), "hostname label longer than 63 characters: 64"},
                                           {"a.-", "hostname label starts with '-'"},
                                           {"a-.-b", "hostname label ends with '-'"},
                                       });
}

TEST(EmailAddress, ParsesBothForms) {
    const std::string bad_host = "hostname of email address is not valid: ";
    // The part before '@' may be empty. In the form with a name, the no-break space is trimmed and
    // the text after '>' is ignored. 319 is one more than 64 for the local part, the '@' and 253
    // for the host. The address is split at the first '@', so a second one is a bad character of
    // the host, reported here before the host's excessive length. For dots, the start is checked
    // first, then the end, then pairs.
    expect_outcomes([](const std::string& text) { return document::to_json(parse_email_str(text)); },
                    {
                        {"j.o_-@example.com", R"({"address":"j.o_-@example.com"})"},
                        {"@example.com", R"({"address":"@example.com"})"},
                        {"\u00A0Jo <jo@example.com><ignored", R"({"address":"jo@example.com","name":"Jo"})"},
                        {"Jo <jo@example.com", "email address contains invalid character"},
                        {"Jo <", "email address is empty"},
                        {"<bad", "email address has invalid subject name"},
                        {repeat("a", 319), "email address is too long"},
                        {"jo", "email address is missing '@'"},
                        {"+@@" + repeat("a", 254), bad_host + "hostname contains invalid character"},
                        {"+@a..b", bad_host + "hostname label is empty"},
                        {repeat("+", 65) + "@a", "local part of email address is too long"},
                        {" jo@a", "email address contains invalid character"},
                        {".jo.@a", "email address cannot start with '.'"},
                        {"j..o.@a", "email address local part cannot end with '.'"},
                        {"j..o@a", "email address cannot have consecutive '.' characters"},
                    });
}

TEST(IpAddress, IsWrittenInItsCanonicalForm) {
    // The explicit size 9 keeps the zero byte and the 'x' in the string. A parser that stopped at
    // the zero byte would see a good address.
    expect_outcomes(reprint<Ipv4Address>, {
                                              {"192.168.1.10", "192.168.1.10"},
                                              {"01.2.3.4", "invalid IPv4 address syntax"},
                                              {std::string("1.2.3.4\0x", 9), "invalid IPv4 address syntax"},
                                          });
    expect_outcomes(reprint<Ipv6Address>, {
                                              {"2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
                                              {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
                                              {"::ffff:102:304", "::ffff:1.2.3.4"},
                                              {"::1.2.3.4", "::102:304"},
                                              {"fe80::1%eth0", "invalid IPv6 address syntax"},
                                          });
}

TEST(Image, ChecksNamesAndVersionNames) {
    // The 101 slashes are reported for their length, before their characters.
    expect_outcomes(reprint<ImageName>, {
                                            {"a 1_.-", "a 1_.-"},
                                            {repeat("/", 101), "name is too long: 101"},
                                            {"", "name is empty string"},
                                            {"a/b", "name contains invalid characters"},
                                        });
    // Version names are checked in `create`, so a whole version is built to reach the check. An
    // underscore is fine in an image name but not here.
    expect_outcomes([](const auto& name) { return ImageVersion::create(ObjectId::generate(), name, {}, {}).version; },
                    {
                        {"1.0-rc", "1.0-rc"},
                        {repeat("a", 65), "version name is too long: 65"},
                        {"", "version name is empty string"},
                        {"a_b", "version contains invalid characters"},
                    });
}

} // namespace
} // namespace mirkel_core
