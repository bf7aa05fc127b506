#include "checks.h"
#include "support/encoding.h"
#include "support/path.h"
#include "support/pattern.h"
#include "support/text.h"
#include "support/utf8.h"

#include <algorithm>

namespace support {
namespace {

// A match is a view into the text, which a temporary string would not outlive.
template <class Text>
concept findable = requires(const Pattern& pattern, Text text) { pattern.find(std::forward<Text>(text)); };
template <class Text>
concept findable_at_start =
    requires(const Pattern& pattern, Text text) { pattern.find_at_start(std::forward<Text>(text)); };
static_assert(findable<const std::string&> && findable<std::string_view> && !findable<std::string&&>);
static_assert(findable_at_start<const std::string&> && !findable_at_start<std::string&&>);

TEST(Utf8, ReplacesEachInvalidSequenceOnce) {
    const std::initializer_list<Row> rows{
        {"a\u00E9\u20AC\U0001F600", "a\u00E9\u20AC\U0001F600"},
        {"\xFFz", "\uFFFDz"},
        {"\xE2\x82z", "\uFFFDz"},
        {"z\xF0\x9F\x98", "z\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    expect_outcomes(utf8_lossy, rows);
    for (const Row& row : rows) {
        EXPECT_EQ(is_utf8(row.input), row.input == row.expected);
    }
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (const Character& character : characters("a\u00E9\u20AC\U0001F600")) {
        EXPECT_EQ(encode_utf8(character.code), character.bytes);
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
    expect_outcomes(trim, {{"\u3000\t a b\u00A0\r\n", "a b"}, {" \n", ""}, {"\u200Bx", "\u200Bx"}});
}

TEST(Text, ReadsDecimalNumbersOnly) {
    expect_outcomes([](const std::string& text) { return std::to_string(parse_decimal<std::uint32_t>(text)); },
                    {
                        {"+1000", "1000"},
                        {"010", "10"},
                        {"4294967295", "4294967295"},
                        {"4294967296", "number too large to fit in target type"},
                        {repeat("9", 30), "number too large to fit in target type"},
                        {"", "cannot parse integer from empty string"},
                        {"+", "invalid digit found in string"},
                        {"-1", "invalid digit found in string"},
                        {"0x10", "invalid digit found in string"},
                        {"1 ", "invalid digit found in string"},
                    });
}

TEST(Base64, TakesOnlyTheCanonicalForm) {
    expect_outcomes([](const std::string& text) { return encode_hex(decode_base64(text)); },
                    {
                        {"", ""},
                        {"AAEC", "000102"},
                        {"AA==", "00"},
                        {"MII=", "3082"},
                        {"+/+/", "fbffbf"},
                        {"AA", "Invalid padding"},
                        {"AA=", "Invalid padding"},
                        {"AB==", "Invalid last symbol 66, offset 1."},
                        {"MIJ=", "Invalid last symbol 74, offset 2."},
                        {"MI A", "Invalid symbol 32, offset 2."},
                        {"AA==AAAA", "Invalid symbol 61, offset 2."},
                        {"A===", "Invalid symbol 61, offset 1."},
                        {"AAAA=", "Invalid symbol 61, offset 4."},
                        {"AAA\xFF", "Invalid symbol 255, offset 3."},
                        {"AAAAA", "Invalid input length: 5"},
                    });
    expect_outcomes([](const std::string& text) { return encode_base64(as_bytes(text)); },
                    {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}});
}

TEST(Path, SortsByComponent) {
    const std::vector<std::string> sorted{"", "/", "/..", "/a", "/a/b", "/a-b", "/\xC3\xA9", "./a", "../a", "a"};
    std::vector<std::string> paths(sorted.rbegin(), sorted.rend());
    std::ranges::sort(paths, PathOrder{});
    EXPECT_EQ(paths, sorted);

    EXPECT_TRUE(std::is_eq(compare_paths("//a/.//b/", "/a/b")));
    EXPECT_TRUE(path_starts_with("/boot//efi/x", "/boot/efi"));
    EXPECT_FALSE(path_starts_with("/boot/efi2", "/boot/efi"));
    EXPECT_FALSE(path_starts_with("/boot", "/boot/efi"));
}

TEST(Path, SplitsIntoParentAndName) {
    expect_outcomes([](const std::string& path) { return debug_list(std::array{parent_path(path), file_name(path)}); },
                    {
                        {"/dev//sda/", R"(Some("/dev"), Some("sda"))"},
                        {"/x", R"(Some("/"), Some("x"))"},
                        {"*", R"(Some(""), Some("*"))"},
                        {"./x", R"(Some("."), Some("x"))"},
                        {"a/..", R"(Some("a"), None)"},
                        {"/", "None, None"},
                    });
}

} // namespace
} // namespace support
