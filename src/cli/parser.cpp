#include "cli/parser.h"

#include "cli/grammar.h"
#include "cli/suggestion.h"
#include "commands/settings.h"
#include "support/utf8.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <algorithm>
#include <set>

namespace mirkelvm {
namespace {

using syntax::Arity;
using syntax::Syntax;
using syntax::Values;
using Words = std::vector<std::string>;

constexpr const char* program_name = "mirkelvm";

enum class Mode {
    Process, ///< a command is optional, and `-v` stands before it
    Shell,   ///< a command is required, and `-v` may stand anywhere
};

bool looks_like_option(std::string_view word) {
    return word.size() > 1 && word.starts_with('-');
}

/// One parse of one line. Nothing outlives it, so nothing leaks into the next line.
class Parser {
public:
    Parser(Syntax root, Mode mode) : root_(std::move(root)), mode_(mode) {
        formatter_->column_width(46);
        formatter_->label("SUBCOMMAND", "COMMAND");
        formatter_->label("REQUIRED", "(required)");
        app_.formatter(formatter_);
        app_.group("Commands");
        app_.allow_extras(); // they are reported here, with a suggestion
        app_.set_help_flag("-h,--help", "Print help");
        declare(app_, root_);
        app_.set_version_flag("-V,--version", fmt::format("{} {}", program_name, settings::version), "Print version");
    }

    std::optional<Command> parse(const Words& words) {
        try {
            app_.parse(prepare(words));
        } catch (const CLI::CallForHelp&) {
            throw HelpRequest(help_of(last_command()));
        } catch (const CLI::CallForVersion& version) {
            throw HelpRequest(version.what());
        } catch (const CLI::ParseError& error) {
            refuse_unknown_words(app_); // a misspelt option is also a missing one
            refuse(last_command(), error.what());
        }
        refuse_unknown_words(app_);
        return command_of(app_, root_, words);
    }

    template <class T>
    T read(const syntax::Option<T>& option) const {
        return with_usage(app_, [&] { return option.read(app_.get_option(option.text.long_name())->results()); });
    }

    std::size_t verbosity() const { return app_.count("--verbose"); }

private:
    void declare(CLI::App& app, const Syntax& syntax) {
        for (const auto& [text, arity] : syntax.options) {
            if (arity == Arity::Flag) {
                flag_names_.insert(text.long_name());
            }
            CLI::Option* option = arity == Arity::Flag ? app.add_flag(text.names, text.help)->disable_flag_override()
                                                       : app.add_option(text.names, CLI::callback_t(), text.help)
                                                             ->type_name(fmt::format("<{}>", text.value_name()));
            option->required(arity == Arity::Required)->take_all()->default_str(text.default_value.value_or(""));
        }
        if (mode_ == Mode::Shell || &app == &app_) {
            app.add_flag("-v,--verbose")
                ->description("Verbosity level (can be specified multiple times)")
                ->disable_flag_override();
        }
        if (syntax.subcommands.empty()) {
            return;
        }
        for (const Syntax& subcommand : syntax.subcommands) {
            declare(*app.add_subcommand(subcommand.word, subcommand.about), subcommand);
        }
        app.add_subcommand("help", "Print this message or the help of the given subcommand(s)")
            ->add_option("COMMAND", help_topic_);
        app.require_subcommand(0, 1);
    }

    /// The words in reverse, as CLI11 takes them, and clear of its oddities: it would read `--name=` as `--name`,
    /// keep the "=" of `-n=x`, go back to the parent command at `--` and `++`, and take `--verbose=true` for
    /// `--verbose`.
    Words prepare(const Words& words) const {
        Words prepared;
        for (const std::string& word : words) {
            if (word == "--" || (word == "++" && (prepared.empty() || !looks_like_option(prepared.back())))) {
                refuse(app_, fmt::format("unexpected argument '{}' found", word));
            }
            const std::size_t equals = word.find('=');
            if (word.starts_with("--") && equals != std::string::npos && flag_names_.contains(word.substr(0, equals))) {
                refuse(app_, fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                         word.substr(equals + 1), word.substr(0, equals)));
            }
            if (word.starts_with("--") ? equals == word.size() - 1 : word.starts_with('-') && equals == 2) {
                prepared.insert(prepared.end(), {word.substr(0, equals), word.substr(equals + 1)});
            } else {
                prepared.push_back(word);
            }
        }
        return {prepared.rbegin(), prepared.rend()};
    }

    std::optional<Command> command_of(const CLI::App& app, const Syntax& syntax, const Words& words) const {
        const std::vector<Values> values = values_of(app, syntax, words);
        if (syntax.make) {
            return with_usage(app, [&] { return syntax.make(values); });
        }
        if (const CLI::App* chosen = chosen_subcommand(app)) {
            const auto found = std::ranges::find(syntax.subcommands, chosen->get_name(), &Syntax::word);
            if (found == syntax.subcommands.end()) {
                throw HelpRequest(help_of(find_help_topic(app)));
            }
            return command_of(*chosen, *found, words);
        }
        if (&app == &app_ && mode_ == Mode::Process) {
            return std::nullopt;
        }
        if (app.parse_order().empty()) {
            throw UsageError(help_of(app));
        }
        refuse(app, fmt::format("'{}' requires a subcommand but one was not provided\n  [subcommands: {}]",
                                path_of(app), fmt::join(subcommand_words(app), ", ")));
    }

    std::vector<Values> values_of(const CLI::App& app, const Syntax& syntax, const Words& words) const {
        std::vector<Values> all;
        for (const auto& [text, arity] : syntax.options) {
            const Values& values = all.emplace_back(app.get_option(text.long_name())->results());
            if (values.size() > 1 && arity != Arity::Repeated) {
                refuse(app, fmt::format("the argument '{}' cannot be used multiple times", text.long_name()));
            }
            // `--name --no-kalvo` has lost its value. A value with a leading dash is written `--name=-x`.
            for (const std::string& value : values) {
                if (looks_like_option(value) && std::ranges::find(words, value) != words.end()) {
                    refuse(app, fmt::format("a value is required for '{}' but none was supplied", text));
                }
            }
        }
        return all;
    }

    const CLI::App& find_help_topic(const CLI::App& group) const {
        const CLI::App* app = &group;
        for (const std::string& word : help_topic_) {
            if (const Words known = subcommand_words(*app); std::ranges::find(known, word) == known.end()) {
                refuse_unknown_word(*app, word);
            }
            app = app->get_subcommand(word);
        }
        return *app;
    }

    void refuse_unknown_words(const CLI::App& app) const {
        if (const Words unknown = app.remaining(); !unknown.empty()) {
            refuse_unknown_word(app, unknown.front());
        }
        if (const CLI::App* chosen = chosen_subcommand(app)) {
            refuse_unknown_words(*chosen);
        }
    }

    [[noreturn]] void refuse_unknown_word(const CLI::App& app, const std::string& word) const {
        Words known = subcommand_words(app);
        const bool is_subcommand = !known.empty() && !looks_like_option(word);
        if (!is_subcommand) {
            known.clear();
            for (const CLI::Option* option : app.get_options()) {
                known.push_back(option->get_name());
            }
        }
        std::string complaint = is_subcommand ? fmt::format("unrecognized subcommand '{}'", word)
                                              : fmt::format("unexpected argument '{}' found", word);
        if (const auto match = closest_match(word.substr(0, word.find('=')), known)) {
            complaint +=
                fmt::format("\n\n  tip: a similar {} exists: '{}'", is_subcommand ? "subcommand" : "argument", *match);
        }
        refuse(app, complaint);
    }

    [[noreturn]] void refuse(const CLI::App& app, std::string_view complaint) const {
        throw UsageError(fmt::format("error: {}\n\n{}\nFor more information, try '--help'.", complaint,
                                     formatter_->make_usage(&app, path_of(app))));
    }

    template <class Step>
    std::invoke_result_t<Step> with_usage(const CLI::App& app, Step step) const {
        try {
            return step();
        } catch (const support::Error& error) {
            refuse(app, error.to_string());
        }
    }

    std::string help_of(const CLI::App& app) const {
        return std::string(support::trim(formatter_->make_help(&app, path_of(app), CLI::AppFormatMode::Normal)));
    }

    const CLI::App& last_command() const {
        const CLI::App* app = &app_;
        while (const CLI::App* chosen = chosen_subcommand(*app)) {
            app = chosen;
        }
        return *app;
    }

    static const CLI::App* chosen_subcommand(const CLI::App& app) {
        const auto chosen = app.get_subcommands();
        return chosen.empty() ? nullptr : chosen.front();
    }

    static Words subcommand_words(const CLI::App& app) {
        Words words;
        for (const CLI::App* subcommand : app.get_subcommands(nullptr)) {
            words.push_back(subcommand->get_name());
        }
        return words;
    }

    /// "mirkelvm server list".
    static std::string path_of(const CLI::App& app) {
        return app.get_parent() != nullptr ? path_of(*app.get_parent()) + " " + app.get_name() : app.get_name();
    }

    Syntax root_;
    Mode mode_;
    Words help_topic_;
    std::set<std::string> flag_names_{"--help", "--version", "--verbose"};
    std::shared_ptr<CLI::Formatter> formatter_ = std::make_shared<CLI::Formatter>();
    CLI::App app_{"", program_name};
};

} // namespace

MainArgs parse_main_args(const Words& words) {
    const syntax::Option<std::string> host("--host", "Hostname where the Mirkel Console is running",
                                           std::string(settings::console_host));
    const syntax::Option<std::uint16_t> port("--port", "Port for the Mirkel Console", "443");
    const syntax::Option<std::optional<std::string>> certificate(
        "--ca-certificate", "Root certificate for Mirkel Console (useful for network proxies)");

    Parser parser({program_name, "", syntax::grammar(), {host.syntax(), port.syntax(), certificate.syntax()}},
                  Mode::Process);
    std::optional<Command> command = parser.parse(words);
    return {parser.read(host), parser.read(port), parser.read(certificate), parser.verbosity(), std::move(command)};
}

Command parse_shell_line(const Words& words) {
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): in this mode, a line without a command is refused
    return Parser({program_name, "", syntax::grammar()}, Mode::Shell).parse(words).value();
}

} // namespace mirkelvm
