/*
 * Reads configurations from short YAML texts and pins down which spellings are taken, which are
 * refused and with what message. Later cases use the parsed values: get_disk picks a disk for a
 * list of environments, and takes_part decides whether an entry applies. An absent list of
 * environments and an empty one mean opposite things, which several of the cases rest on.
 */
#include "checks.h"
#include "document/yaml.h"
#include "engine/config/config.h"

namespace mirkelvm {
namespace {

using document::from_yaml;

File file_with(const std::string& members) {
    // The members go into a flow mapping beside the two required fields, so a refusal comes from
    // the member under test and not from a missing source or destination.
    return from_yaml<File>("{source: a, destination: /b, " + members + "}");
}

TEST(Config, NeedsItsThreeLists) {
    // A key with nothing after it counts as an empty list here, while an explicit `~` is refused
    // below. The unknown key is skipped, even with a mapping as its own key.
    const auto config = from_yaml<Config>("notes: {[complex]: key}\nfiles: []\ndirs:\ndisk:\n");
    EXPECT_TRUE(config.disk.empty() && config.dirs.empty() && config.files.empty());
    expect_refusals(from_yaml<Config>, {
                                           {"---", "missing field `disk`"},
                                           {"disk:\ndirs:", "missing field `files`"},
                                           {"dirs: ~", "invalid type: null, expected a sequence at line 1 column 7"},
                                           {"dirs:\ndirs:", "duplicate field `dirs` at line 2 column 1"},
                                           {"[[], [], []]", "expected struct Config"},
                                           {"dirs:\n-\n", "missing field `path`"},
                                           {"dirs: [[/a]]", "expected struct Dir"},
                                           {"dirs: [{path: [a]}]", "expected path string"},
                                           {"files: [{}]", "missing field `source`"},
                                           {"disk:\n-\n", "missing field `type`"},
                                           {"disk: [raw]", "expected struct EnvironmentDisk"},
                                       });
}

TEST(Config, ReadsDisksStrictly) {
    const auto describe = [](const std::string& members) {
        // The variant is copied out, since the parsed entry is a temporary that ends with this
        // statement.
        const auto disk = from_yaml<EnvironmentDisk>("{" + members + "}").disk.value;
        const auto* raw = std::get_if<ConfigDisk::Raw>(&disk);
        return raw != nullptr ? fmt::format("{} of {}", raw->path, raw->size_mib)
                              : std::get<ConfigDisk::Device>(disk).path;
    };
    // The type may come after the fields that depend on it, and may be given as an index: 1 is the
    // device. A device does not look at size_mib, so text there does no harm. 0x400 is 1024.
    expect_outcomes(describe, {
                                  {"size_mib: 0x400, path: '2024', type: raw", "2024 of 1024"},
                                  {"type: 1, path: /dev/sdb, size_mib: ignored", "/dev/sdb"},
                              });
    // 18446744073709551616 is 2^64, one more than a 64-bit usize holds. It is reported with its
    // digits intact instead of wrapping to 0.
    expect_refusals(describe, {
                                  {"type: Raw", "unknown variant `Raw`, expected `raw` or `device`"},
                                  {"type: 2", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
                                  {"type: true", "expected variant identifier"},
                                  {"type: raw", "missing field `path`"},
                                  {"path: 2024, type: device", "invalid type: integer `2024`, expected path string"},
                                  {"type: raw, size_mib: -1", "invalid value: integer `-1`, expected usize"},
                                  {"type: raw, size_mib: 18446744073709551616",
                                   "invalid value: integer `18446744073709551616`, expected usize"},
                                  {"type: raw, size_mib: '1'", "invalid type: string, expected usize"},
                                  {"environments: ~", "expected a sequence"},
                              });
}

TEST(Config, ChoosesTheDiskByTheOrderOfTheEnvironments) {
    auto config = from_yaml<Config>(R"(
disk:
- {type: device, path: a, environments: [prod]}
- {type: device, path: b, environments: [2024, dev]}
- {type: device, path: c}
- {type: device, path: d, environments: []}
dirs:
files:
)");
    // The caller's order decides, not that of the file: dev comes first in the request, so the
    // second disk wins although prod matches an earlier one.
    EXPECT_EQ(config.get_disk({"dev", "prod"}), &config.disk[1].disk);
    // No disk lists `other`, so the search goes on to prod and stops there, before 2024 is tried.
    EXPECT_EQ(config.get_disk({"other", "prod", "2024"}), &config.disk[0].disk);
    // Names are compared with their case, so nothing matches, and the first disk without a list is
    // the fallback. The one with an empty list is not a candidate.
    EXPECT_EQ(config.get_disk({"Prod"}), &config.disk[2].disk);
    // This drops the last two disks, and with them the fallback, so that a request without
    // environments finds nothing and gets a null pointer.
    config.disk.resize(2, config.disk[0]);
    EXPECT_EQ(config.get_disk({}), nullptr);
}

TEST(Entries, HaveDefaults) {
    // `mode` is not a field of a directory and is ignored, so the permissions stay at their
    // default of 0755. The bare number is taken as a path here, unlike the path of a disk.
    const auto dir = from_yaml<Dir>("path: 2024\nlabel: ''\nmode: 0o700");
    EXPECT_EQ(std::tuple(dir.path, dir.uid, dir.gid, dir.permissions, dir.label), std::tuple("2024", 0, 0, 0755, ""));
    const File file = file_with("label: ~, template: True, gid: 4294967295");
    EXPECT_EQ(std::tuple(file.uid, file.gid, file.permissions, file.is_template),
              std::tuple(0, UINT32_MAX, 0400, true));
    EXPECT_FALSE(file.label || file.capabilities || file.environments);
}

TEST(Entries, TakeOnlyUnambiguousValues) {
    // Five spellings of one number: 0644 is 6 * 64 + 4 * 8 + 4 = 420.
    for (const std::string mode : {"0o644", "420", "+420", "0x1a4", "0b110100100"}) {
        EXPECT_EQ(file_with("permissions: " + mode).permissions, 0644) << mode;
    }
    // A leading zero could mean octal or decimal, so 0644 is read as a string and refused.
    // 4294967296 is 2^32, one past the largest u32.
    expect_refusals(file_with, {
                                   {"permissions: 0644", "invalid type: string \"0644\", expected u32"},
                                   {"permissions: '420'", "invalid type"},
                                   {"permissions: 4.0", "invalid type: floating point"},
                                   {"uid: 4294967296", "invalid value: integer `4294967296`, expected u32"},
                                   {"uid: 99999999999999999999", "invalid value: integer `99999999999999999999`"},
                                   {"uid: -99999999999999999999", "invalid value: integer `-99999999999999999999`"},
                                   {"uid: 0x10000000000000000", "invalid value: integer `0x10000000000000000`"},
                                   {"permissions: +0x1ed", "invalid type: string \"+0x1ed\", expected u32"},
                                   {"permissions: -0o7", "invalid type: string \"-0o7\", expected u32"},
                                   {"uid: ", "invalid type"},
                                   {"template: yes", "expected a boolean"},
                                   {"environments: prod", "expected a sequence"},
                                   {"capabilities: [cap_setfcap]", "unknown capability: cap_setfcap at line 1"},
                               });
    // Quotes decide the last two: '123' is a string and so a local path, while the bare 123 is an
    // integer and fits neither variant.
    expect_outcomes([](const std::string& text) { return from_yaml<SourceFile>(text).debug(); },
                    {
                        {"HTTP://Host", R"(Url("http://host/"))"},
                        {"'123'", R"(Local("123"))"},
                        {"123", "data did not match any variant of untagged enum SourceFile at line 1 column 1"},
                    });
}

TEST(Entries, TakePartByEnvironment) {
    // An empty value is the same as no list, and the file takes part even where no environment is
    // given.
    EXPECT_TRUE(takes_part(file_with("environments: ").environments, {}));
    EXPECT_FALSE(takes_part(file_with("environments: []").environments, {"prod"}));
    // One name in common is enough; the order does not matter.
    EXPECT_TRUE(takes_part(Environments{"prod", "dev"}, {"staging", "dev"}));
    EXPECT_FALSE(takes_part(Environments{"prod"}, {}));
}

} // namespace
} // namespace mirkelvm
