/*
 * Checks how the stored records are read from JSON and written back: images, image versions,
 * servers, alerts and organizations. Most cases parse a text and print it again, so the expected
 * text shows the order of fields and what is left out. The helpers build records in that written
 * order, which lets one string serve as both input and expected output. The refusals show where
 * the types differ in strictness, such as on unknown keys, null and repeated keys.
 */
#include "checks.h"
#include "core/image.h"
#include "core/organization.h"
#include "core/server.h"

namespace mirkel_core {
namespace {

const std::string first = R"({"$oid":"0123456789abcdef01234567"})";
const std::string second = R"({"$oid":"89abcdef0123456789abcdef"})";

/// A JSON object of `members`, after an identifier and a reference to another record.
std::string record_with(const std::string& reference, const std::string& members) {
    // `members` must not be empty, because a comma comes before it.
    return fmt::format(R"({{"_id":{},"{}":{},{}}})", first, reference, second, members);
}

std::string owned_record(const std::string& members) {
    return record_with("organization", members);
}

TEST(Image, ReadsObjectAndArrayForms) {
    const std::string image = owned_record(R"("name":"web")");
    // An object may have its keys in any order, while the array form goes by position: identifier,
    // organization, name.
    expect_outcomes(rewrite<Image>,
                    {
                        {fmt::format(R"({{"name":"web","organization":{},"_id":{}}})", second, first), image},
                        {fmt::format(R"([{},{},"web"])", first, second), image},
                    });
    // The line break before "name" shows that a failed check reports the place of the value and
    // not the start of the record. An identifier must be wrapped in an object with "$oid"; the
    // bare string is refused even with 24 good digits.
    expect_refusals(
        rewrite<Image>,
        {
            {"7", "invalid type: integer `7`, expected struct Image at"},
            {"{}", "missing field `_id`"},
            {fmt::format("[{},{}]", first, second), "invalid length 2, expected struct Image with 3 elements"},
            {owned_record(R"("name":"a","name":"b")"), "duplicate field `name`"},
            {owned_record(R"("x":1)"), "unknown field `x`, expected one of `_id`, `organization`, `name`"},
            {owned_record("\n\"name\":\"\""), "name is empty string at line 2 column"},
            {R"({"_id":"0123456789abcdef01234567"})", "expected map containing extended-JSON formatted ObjectId"},
            {R"({"_id":{"$oid":"01"}})", "expected 24-character, big-endian hex string"},
        });
}

TEST(ImageVersion, SkipsUnknownKeysAndTakesAnyVersion) {
    const std::string members =
        R"("version":"a b","ima_approval_list":{"hashes":{}},"kalvo_approval_list":{"hashes":{}})";
    // Unlike Image, this type drops an unknown key and whatever it holds, so "x" is missing from
    // the output.
    EXPECT_EQ(rewrite<ImageVersion>(record_with("image", R"("x":[{}],)" + members)), record_with("image", members));
}

TEST(Server, WritesOnlyWhatIsThere) {
    const std::string deployment = record_with(
        "image_version", R"("ca_certificate":"MII=","appraisers":["IMA","Kalvo","Test"],)"
                         R"("ima_data":{"approval_list":{"hashes":{}}},"kalvo_data":{"approval_list":{"hashes":{}}})");
    // An empty certificate and an empty list of appraisers are written out, while the absent
    // ima_data and kalvo_data leave no trace.
    const std::string bare_deployment = record_with("image_version", R"("ca_certificate":"","appraisers":[])");
    // The address "unchecked" has no '@', which parse_email_str would refuse, so reading a record
    // does not check addresses.
    const std::string full =
        owned_record(R"("name":"web","hostname":"web.example","ipv4":"10.0.0.1","ipv6":"::1",)"
                     R"("alerts":[{"email":[]},{"email":[{"address":"unchecked","name":"Jo"}]}],"deployment":)" +
                     deployment + R"(,"rollback":)" + bare_deployment);
    // A null address and an empty list of alerts are both left out of the output. In the full
    // record, an alert whose own list is empty is kept.
    expect_outcomes(
        rewrite<Server>,
        {{full, full}, {owned_record(R"("name":"web","ipv4":null,"alerts":[])"), owned_record(R"("name":"web")")}});
    // Null is accepted for ipv4 but not for alerts. The name of a server is held to the rules of a
    // hostname. The array has 8 elements, one fewer than the type needs.
    expect_refusals(rewrite<Server>,
                    {
                        {owned_record(R"("name":"a b")"), "hostname contains invalid character"},
                        {owned_record(R"("alerts":null)"), "invalid type: null, expected a sequence"},
                        {owned_record(R"("ipv6":6)"), "expected IPv6 address"},
                        {owned_record(R"("deployment":{"x":1})"), "unknown field `x`"},
                        {fmt::format(R"([{},{},"web",null,null,null,[],null])", first, second), "with 9 elements"},
                    });
}

TEST(Variants, NeedExactlyOneKnownTag) {
    // A variant with content is an object with one key, its tag. A second key, no key or the bare
    // tag is refused.
    expect_refusals(rewrite<Alert>, {
                                        {R"({"sms":[]})", "unknown variant `sms`, expected `email`"},
                                        {R"({"email":[],"x":1})", "expected value"},
                                        {"{}", "expected value"},
                                        {R"("email")", "invalid type: unit variant"},
                                    });
    // A variant without content may be a string or an object holding null, and is written as the
    // string.
    EXPECT_EQ(rewrite<AppraiserType>(R"({"Test":null})"), R"("Test")");
    expect_refusals(rewrite<AppraiserType>,
                    {
                        {R"("ima")", "unknown variant `ima`, expected one of `IMA`, `Kalvo`, `Test`"},
                        {R"({"IMA":1})", "invalid type"},
                        {"0", "expected value"},
                    });
}

TEST(Organization, ChecksNamesAndPermissions) {
    const auto organization = [](const std::string& roles, const std::string& members) {
        return fmt::format(R"({{"_id":{},"owner":"u|1","name":"Acme","roles":{{{}}},"members":{{{}}}}})", first, roles,
                           members);
    };
    // These are the largest masks accepted: 2047, 127 and 31 are 11, 7 and 5 bits, all set. One
    // more, as in 2048, 128 and 32 below, sets an unknown bit and is refused.
    const std::string admin = R"("admin":{"name":"admin","organization_permissions":2047,)"
                              R"("image_permissions":127,"server_permissions":31})";
    // For a repeated member the last role wins, whereas a repeated field of a record is an error.
    // The owner need not be among the members.
    EXPECT_EQ(rewrite<Organization>(organization(admin, R"("u|2":"guest","u|2":"admin")")),
              organization(admin, R"("u|2":"admin")"));
    expect_refusals(rewrite<Organization>, {{organization("", R"("u.2":"admin")"), "invalid name"}});
    // Negative and fractional numbers fail as integers, before the masks are looked at.
    expect_refusals(rewrite<Role>, {
                                       {R"(["ops",2048,0,0])", "2048 cannot be converted to OrganizationPermissions"},
                                       {R"(["ops",0,128,0])", "128 cannot be converted to ImagePermissions"},
                                       {R"(["ops",0,0,32])", "32 cannot be converted to ServerPermissions"},
                                       {R"(["ops",-1,0,0])", "integer `-1`, expected u64"},
                                       {R"(["ops",1.5,0,0])", "invalid type: floating point `1.5`, expected u64"},
                                   });
}

} // namespace
} // namespace mirkel_core
