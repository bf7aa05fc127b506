/*
 * Checks the JSON reader and writer: what survives a round trip, how the two layouts look and
 * where errors are located. The positions matter because the errors of the record types end with
 * them too.
 */
#include "checks.h"

namespace document {
namespace {

using namespace std::string_literals;

TEST(Json, KeepsOrderAndRepeatedKeysAndEscapesOnlyWhatItMust) {
    // Both entries for "b" are kept in their places. An escaped slash is written plain, control
    // characters keep an escape with small digits, and a surrogate pair becomes one character. The
    // byte 7F is written as it is.
    expect_outcomes(
        [](const std::string& text) { return write_json(parse_json(text), Layout::Compact); },
        {
            {" {\"b\" : 1,\t\"a\":[true,null,-2,1.5],\r\n\"b\":{}} ", R"({"b":1,"a":[true,null,-2,1.5],"b":{}})"},
            {R"("\"\\\/\b\t\n\f\r\u0000\u001F")", R"("\"\\/\b\t\n\f\r\u0000\u001f")"},
            {R"("\u007f\u00e9\ud83d\ude00")", "\"\x7F\u00E9\U0001F600\""},
        });
}

TEST(Json, PrettyLayout) {
    // Empty arrays and objects stay on one line even in this layout.
    EXPECT_EQ(write_json(parse_json(R"({"a":[1,{"b":[]}],"c":{}})"), Layout::Pretty), R"({
  "a": [
    1,
    {
      "b": []
    }
  ],
  "c": {}
})");
}

TEST(Json, RefusesBadTextWithItsPosition) {
    // The suffix `s` keeps the zero byte, which a plain literal would end at. Nesting stops at the
    // 129th bracket, so 200000 of them cannot exhaust the stack.
    expect_refusals(parse_json, {
                                    {"", "at line 1 column 1"},
                                    {"{\n\"a\": tru\n}", "invalid literal at line 2 column"},
                                    {"{}\n {}", "trailing characters at line 2 column 2"},
                                    {"{}\0"s, "trailing characters at line 1 column 3"},
                                    {"\uFEFF{}", "expected value at line 1 column 1"},
                                    {"\"\xFF\"", "ill-formed UTF-8 byte at line 1"},
                                    {R"("\ud800")", "surrogate"},
                                    {"1e999", "number out of range at line 1"},
                                    {repeat("[", 200000), "recursion limit exceeded at line 1 column 129"},
                                });
}

TEST(Json, NamesTheLineOfAValueOfTheWrongType) {
    // The column is the one after the 7, reached once the value has been read.
    EXPECT_EQ(error_of([] { from_json<std::vector<bool>>("[true,\n7\n]"); }),
              "invalid type: integer `7`, expected a boolean at line 2 column 2");
}

} // namespace
} // namespace document
