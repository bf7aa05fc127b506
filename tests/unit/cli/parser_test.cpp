/*
 * Test command lines are split by `split_words` and handed to one of two parsers: one for the
 * arguments of the process, one for a line typed in the shell. Accepted lines are checked through
 * the parsed values. Refusals, help and the version all arrive as a thrown `support::Error`, whose
 * text is searched for a fragment, so rewording a message can break a row here.
 */
#include "checks.h"
#include "cli/parser.h"
#include "cli/words.h"

namespace mirkelvm {
namespace {

// The line holds only the arguments, with no program name in front.
MainArgs parse_process(const std::string& line) {
    return parse_main_args(split_words(line));
}

Command parse_shell(const std::string& line) {
    return parse_shell_line(split_words(line));
}

TEST(Words, FollowShellQuoting) {
    // Brackets make word limits and empty words visible. In the fourth row the escaped space stays
    // inside its word, `''` gives an empty word, and a backslash at the very end is kept. Within
    // double quotes `\\` becomes one backslash, but `\n` keeps both characters.
    expect_outcomes([](const std::string& line) { return fmt::format("[{}]", fmt::join(split_words(line), "][")); },
                    {
                        {" a \t b ", "[a][b]"},
                        {R"(a'b "c\'d"e 'f")", R"([ab "c\de 'f])"},
                        {R"("\$\"\\\n")", R"([$"\\n])"},
                        {R"(a\ b '' c\)", R"([a b][][c\])"},
                        {R"(a "b\")", "Mismatched quotes: the quotes in the line do not match"},
                    });
}

TEST(Parser, ReadsTheTopLevelOptions) {
    const MainArgs defaults = parse_process("");
    EXPECT_EQ(defaults.port, 443);
    EXPECT_FALSE(defaults.command);

    // `-vv` and `--verbose` add up to 3, and a leading zero does not mean octal: `010` is 10, not
    // 8.
    const MainArgs args = parse_process("-vv --host server --port=010 --verbose --ca-certificate '[a,b]' quit");
    EXPECT_EQ(args.verbose, 3);
    EXPECT_EQ(args.host, "server");
    EXPECT_EQ(args.port, 10);
    EXPECT_EQ(args.ca_certificate, "[a,b]");
    EXPECT_TRUE(std::holds_alternative<Quit>(args.command.value()));
}

TEST(Parser, TakesValuesInEverySpelling) {
    // The shell takes `-v` at every level, so it stands before, between and after the subcommands
    // here, and the last one must not be drawn into the name.
    const auto name_of = [](const std::string& option) {
        return std::get<image::CreateArgs>(std::get<ImageCommand>(parse_shell("-v image -v create " + option + " -v")))
            .name;
    };
    // Only the first `=` separates, so `--name=a=` gives `a=`. A value that begins with a dash is
    // taken when attached.
    expect_outcomes(
        name_of,
        {{"-n list", "list"}, {"-nx", "x"}, {"-n=x", "x"}, {"--name=-x", "-x"}, {"--name=a=", "a="}, {"--name=", ""}});
}

TEST(Parser, RefusesWhatTheGrammarDoesNotHave) {
    // An accepted line fails its row too, since `(accepted)` lacks the expected text. 65536 is one
    // more than a 16-bit port can hold.
    expect_refusals(parse_process,
                    {
                        {"--port 65536", "invalid value '65536' for '--port <PORT>': number too large"},
                        {"--port 0x10", "invalid digit"},
                        {"--port 1 --port 2", "'--port' cannot be used multiple times"},
                        {"--verbose=3", "verbose"},
                        {"--verbose=true quit", "unexpected value 'true' for '--verbose' found"},
                        {"--help= quit", "unexpected value '' for '--help' found"},
                        {"image version create -c x -n y --no-kalvo={}", "unexpected value '{}' for '--no-kalvo'"},
                        {"server list -v", "unexpected argument '-v'"},
                        {"server list -- --port 1", "unexpected argument '--'"},
                        {"server list image list", "unexpected argument 'image'"},
                        {"login now", "unexpected argument 'now'"},
                        {"org list", "a similar subcommand exists: 'organization'"},
                        {"server create --nmae x", "a similar argument exists: '--name'"},
                        {"server create", "--name is required"},
                        {"server create -n web_1", "hostname contains invalid character"},
                        {"image create -n -h", "a value is required for '--name <NAME>'"},
                        {"server alert delete --index=-1", "invalid digit"},
                        {"data-disk create -c x --env a b", "unexpected argument 'b'"},
                        {"image version create -c x -n y --no-kalvo --no-kalvo", "cannot be used multiple times"},
                        {"image version create -c x -n y --audit Auditd", "possible values: auditd, auditvel, none"},
                        {"help server nothing", "unrecognized subcommand 'nothing'"},
                    });
    // `--host` belongs to the process arguments alone.
    expect_refusals(parse_shell, {
                                     {"--host x quit", "unexpected argument '--host'"},
                                     {"server list --verbose=true", "unexpected value 'true' for '--verbose'"},
                                     {"-v", "'mirkelvm' requires a subcommand"},
                                     {"context -v", "[subcommands: clear, unset, help]"},
                                 });
}

TEST(Parser, GivesHelpAtEveryLevel) {
    // An empty line gives help here, while the process parser accepts it without a command.
    expect_refusals(parse_shell, {
                                     {"", "commands for managing servers"},
                                     {"context unset", "Unset the image context"},
                                     {"server help alert add", "Comma-separated list of email addresses"},
                                     {"server create --help", "Usage: mirkelvm server create"},
                                     {"-V", "mirkelvm 0.6.6"},
                                 });
}

} // namespace
} // namespace mirkelvm
