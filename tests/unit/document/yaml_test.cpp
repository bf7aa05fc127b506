/*
 * Parses and writes YAML from literal text: aliases are followed through the JSON of the parsed
 * document, refusals are matched by message and position, and quoting by the exact output of
 * to_yaml. The tests share no state.
 */
#include "checks.h"
#include "document/yaml.h"

namespace document {
namespace {

TEST(Yaml, ExpandsAliases) {
    // The key b comes twice and both entries stay, in order. The tag makes the 1 a string, and its
    // alias stays one.
    EXPECT_EQ(write_json(parse_yaml("a: &list [x, &n !!str 1]\nb: *list\nb: *n\n"), Layout::Compact),
              R"({"a":["x","1"],"b":["x","1"],"b":"1"})");
}

TEST(Yaml, RefusesBadTextWithItsPosition) {
    std::string bomb = "a0: &a0 [x, x]\n";
    std::string tower = "a0: &a0 x\n";
    // Both texts stay short while what they stand for grows, in width or in depth. In the bomb a0
    // holds 2 scalars, a1 holds 4 and a2 holds 8; in the tower each level puts one more list
    // around the single x.
    for (int i = 1; i < 200; ++i) {
        bomb += fmt::format("a{0}: &a{0} [*a{1}, *a{1}]\n", i, i - 1);
        tower += fmt::format("a{0}: &a{0} [*a{1}]\n", i, i - 1);
    }
    expect_refusals(parse_yaml, {
                                    {"", "no document at line 1 column 1"},
                                    {"a: 1\n---\nb: 2", "more than one document at line 2 column 1"},
                                    {"a:\n\tb: 1", "at line 2 column 1"},
                                    {"a: 1\nb: \xFF", "invalid leading UTF-8 octet at line 2 column 4"},
                                    {"a: &a [*a]", "unknown anchor `a` at line 1 column 8"},
                                    {repeat("[", 200000), "recursion limit exceeded at line 1"},
                                    {bomb, "repetition limit exceeded at line"},
                                    {tower, "recursion limit exceeded at line"},
                                });
}

TEST(Yaml, QuotesOnlyWhatWouldNotReadBackAsTheString) {
    expect_outcomes([](const std::string& text) { return to_yaml(std::vector{text}); },
                    {
                        {"appraiser.example", "- appraiser.example\n"},
                        {"10.0.0.1", "- 10.0.0.1\n"},
                        {"1.5", "- '1.5'\n"},
                        {"No", "- 'No'\n"},
                        {"", "- ''\n"},
                        {"a: b", "- 'a: b'\n"},
                        {"\xFF", "a string is not valid UTF-8"},
                    });
}

} // namespace
} // namespace document
