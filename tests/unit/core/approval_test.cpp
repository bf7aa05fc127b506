/*
 * Checks the lists of approved file digests and the errors raised when a measurement does not fit
 * them. Paths go in through add_file_hash or through JSON, and the tests compare the JSON that
 * comes out, which shows the spelling, order and digest that were kept. The refusals also fix
 * which fault is reported first when an input has several. The last test compares the short and
 * the debug text of nested errors.
 */
#include "checks.h"
#include "core/ima/approval.h"
#include "core/ima/error.h"
#include "core/kalvo/error.h"
#include "core/kalvo/version.h"

namespace mirkel_core {
namespace {

// A digest made from `{}` prints as these 64 zeros, so they stand for the default wherever a test
// passes no digest.
const std::string zeros = repeat("0", 64);
const std::string ones = repeat("1", 64);

TEST(ImaApprovalList, ChecksPaths) {
    // Returns the stored key, so a case shows the spelling kept in the list and not just that the
    // path was accepted.
    const auto add = [](const std::string& path) {
        ImaApprovalList list;
        list.add_file_hash(path, {});
        return list.hashes.begin()->first;
    };
    // The order of checks shows in the overlaps. 300 bad bytes are reported as invalid characters
    // and not as too long, and 256 letters as too long and not as relative. The bare name
    // boot_aggregate is accepted without a leading slash, but a slash after it makes it an
    // ordinary relative path.
    expect_outcomes(add, {
                             {repeat("/", 255), repeat("/", 255)},
                             {"boot_aggregate", "boot_aggregate"},
                             {repeat("\xFF", 300), "file path contains invalid characters"},
                             {repeat("a", 256), "file path is too long: 256"},
                             {"boot_aggregate/", "file path is not absolute"},
                         });
}

TEST(ImaApprovalList, KeepsTheFirstSpellingAndTheLastDigestInPathOrder) {
    ImaApprovalList list;
    for (const char* path : {"boot_aggregate", "/a-b", "/a/b"}) {
        list.add_file_hash(path, {});
    }
    // Paths are compared by component, so this equals "/a/b": the digest is replaced and the first
    // spelling stays. The same rule puts "/a/b" before "/a-b", since the component "a" is shorter
    // than "a-b", although '-' sorts before '/' as a byte.
    list.add_file_hash("/a//b/", Sha256Digest::from_str(ones));
    EXPECT_EQ(document::to_json(list),
              fmt::format(R"({{"hashes":{{"/a/b":"{1}","/a-b":"{0}","boot_aggregate":"{0}"}}}})", zeros, ones));
}

TEST(KalvoApprovalList, ChecksPathsButNotRegions) {
    KalvoApprovalList list;
    expect_refusals(
        [&](const std::string& path) { list.add_file_hash({ObjectType::Kind::Path, path}, {}); },
        {{"usr/bin/tool", "path is invalid: usr/bin/tool"}, {"\xFF", "invalid characters found in string"}});
    // The two refused paths above left nothing behind, so the region is the sole entry.
    list.add_file_hash({ObjectType::Kind::HeapRegion}, {});
    EXPECT_EQ(document::to_json(list), R"({"hashes":{"[heap]":")" + zeros + "\"}}");
}

TEST(KalvoApprovalList, ReadsEveryForm) {
    // In the array form the second element may be left out. Region names match by exact case, so
    // "[VDSO]" is read as a path. Paths are written before regions, and "x/" overwrites the digest
    // of "x" but not its spelling. Reading, unlike add_file_hash, takes relative paths.
    expect_outcomes(
        rewrite<KalvoApprovalList>,
        {
            {fmt::format(R"([{{"[stack]":"{0}","[vdso]":"{0}","x":"{0}","[VDSO]":"{0}","x/":"{1}"}}])", zeros, ones),
             fmt::format(R"({{"hashes":{{"[VDSO]":"{0}","x":"{1}","[vdso]":"{0}","[stack]":"{0}"}}}})", zeros, ones)},
            {R"({"mmap_capable_executables":["/y","/x"],"other":1,"hashes":{}})",
             R"({"hashes":{},"mmap_capable_executables":["/y","/x"]})"},
        });
    expect_refusals(rewrite<KalvoApprovalList>,
                    {
                        {"[]", "invalid length 0, expected struct KalvoApprovalList with 2 elements"},
                        {"[{},[],3]", "invalid length 3"},
                        {"[{},[1]]", "expected path string"},
                        {"[[]]", "invalid type: sequence, expected a map"},
                        {"[{\n\"/a\":\"00\"}]", "invalid length at 2 at line 2"},
                    });
}

TEST(KalvoImageVersionData, FlattensItsListBesideTheVdso) {
    // The fields of the list sit in the same object as `vdso`, and `vdso` is written first even
    // when it was read last.
    const std::string canonical = R"({"vdso":{"vdso_type":"Bytes","bytes":"AAEC"},"hashes":{}})";
    expect_outcomes(rewrite<KalvoImageVersionData>,
                    {
                        {R"({"hashes":{},"":[1],"vdso":{"bytes":"AAEC","x":0,"vdso_type":"Bytes"}})", canonical},
                        {R"({"vdso":["Bytes","AAEC"],"hashes":{}})", canonical},
                        {R"({"vdso":null,"hashes":{}})", R"({"hashes":{}})"},
                    });
    // The array form is refused here, although the list alone accepts it. When both fields are
    // wrong, the fault in `vdso` is reported, even if `hashes` comes first in the text.
    expect_refusals(rewrite<KalvoImageVersionData>,
                    {
                        {"[null,{}]", "invalid type: sequence, expected struct KalvoImageVersionData"},
                        {R"({"vdso":null})", "missing field `hashes`"},
                        {R"({"hashes":{},"hashes":{}})", "duplicate field `hashes`"},
                        {R"({"hashes":1,"vdso":1})", "expected internally tagged enum Vdso"},
                    });
    // In the array form the tag is not counted, so ["Bytes"] has length 0 and two more strings
    // make length 2. Base64 without its padding is refused: "AA" would need "==" after it.
    expect_refusals(rewrite<Vdso>,
                    {
                        {R"({"vdso_type":"bytes"})", "unknown variant `bytes`, expected `Bytes`"},
                        {R"({"vdso_type":0})", "expected variant identifier"},
                        {R"({"vdso_type":"Bytes","vdso_type":"Bytes"})", "duplicate field `vdso_type`"},
                        {R"({"vdso_type":"Bytes"})", "missing field `bytes`"},
                        {"[]", "missing field `vdso_type`"},
                        {R"(["Bytes"])", "invalid length 0, expected struct variant Vdso::Bytes with 1 element at"},
                        {R"(["Bytes","",""])", "invalid length 2, expected 1 element in sequence"},
                        {R"(["Bytes","AA"])", "Invalid padding at line 1"},
                    });
}

TEST(AppraisalErrors, ShowTheirData) {
    // The byte FF is not valid UTF-8, so both texts show the replacement character in its place.
    const KalvoError region(KalvoError::InvalidCodeRegion, "/bin/\xFF", {{ObjectType::Kind::VdsoRegion}, {}});
    EXPECT_EQ(region.to_string(), "invalid code region found in process /bin/\uFFFD: [vdso] " + zeros);
    EXPECT_EQ(region.debug(),
              "InvalidCodeRegion(\"/bin/\uFFFD\", ObjectHash { object_type: [vdso], sha256: " + zeros + " })");
    EXPECT_EQ(region.kind(), KalvoError::InvalidCodeRegion.name);

    using mma::ImaError;
    // The outer error puts its own words before the text of the inner one, while the debug form
    // nests the names.
    const ImaError path(ImaError::InvalidPath, PathValidationError(PathValidationError::PathTooLong, 300));
    EXPECT_EQ(path.to_string(), "Invalid IMA path detected: file path is too long: 300");
    EXPECT_EQ(path.debug(), "InvalidPath(PathTooLong(300))");

    const mma::EventRecordError event(mma::EventRecordError::LogViolation,
                                      {10, mma::Sha1Digest{}, {Sha256Digest::from_str(ones), "/sbin/init"}});
    EXPECT_EQ(ImaError(ImaError::EventRecord, event).to_string(),
              "IMA event record error: IMA log violation found in event record: 10 " + repeat("0", 40) +
                  " ima-ng sha256:" + ones + " /sbin/init.");
}

} // namespace
} // namespace mirkel_core
