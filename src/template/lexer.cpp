/*
 * Cuts a template into tokens. `run` takes the text up to the next opening mark and then what the
 * mark begins: a raw block, a comment, or a tag whose words become tokens up to its closing mark.
 * All reading goes through `advance`, the one place that shortens the rest and counts lines. White
 * space beside a "-" is dropped from the end of the text before a tag, or skipped after it.
 */
#include "template/lexer.h"

#include "support/pattern.h"
#include "support/text.h"
#include "support/utf8.h"
#include "template/error.h"

#include <algorithm>

namespace templating {
namespace {

using Kind = Token::Kind;
using support::Pattern;

// Serves one source once, since `run` moves the tokens out. The source must outlive the run, but
// the tokens own copies of their text.
class Lexer {
public:
    explicit Lexer(std::string_view source) : rest_(source) {}

    std::vector<Token> run() {
        static const Pattern opening(R"(\{[{%#]-?)");
        static const Pattern raw(R"(\{%-?\s*raw\s*-?%\})");
        // Emits a text token on each turn, an empty one where two tags touch. The last turn takes
        // what follows the last tag.
        while (take_text_before(opening)) {
            // Must be tried before `opening`, which also matches the start of a raw tag and would
            // make it an ordinary one.
            if (const std::string_view tag = take(raw); !tag.empty()) {
                take_raw_block(tag);
            } else if (const std::string_view start = take(opening); start[1] == '#') {
                skip_comment();
            } else if (start[1] == '{') {
                take_tag(Kind::OutputStart, "}}");
            } else {
                take_tag(Kind::TagStart, "%}");
            }
        }
        emit(Kind::End, "the end of the template");
        return std::move(tokens_);
    }

private:
    std::string_view advance(std::size_t count) {
        const std::string_view taken = rest_.substr(0, count);
        line_ += std::ranges::count(taken, '\n');
        // `count` may exceed what is left. `substr` cuts it short, but `remove_prefix` must not be
        // given more than there is.
        rest_.remove_prefix(taken.size());
        return taken;
    }

    /// Empty if the pattern does not match here.
    std::string_view take(const Pattern& wanted) {
        const std::optional<std::string_view> match = wanted.find_at_start(rest_);
        return match ? advance(match->size()) : "";
    }

    void emit(Kind kind, std::string_view text) { tokens_.push_back({kind, std::string(text), line_}); }

    void skip_white_space() { advance(rest_.size() - support::trim_start(rest_).size()); }

    /// Takes the text up to the next `tag` or, if there is none, to the end.
    bool take_text_before(const Pattern& tag) {
        const std::optional<std::string_view> match = tag.find(rest_);
        const std::string_view text = advance(match ? match->data() - rest_.data() : rest_.size());
        // The match still views the source, so it can be read after `advance`. Trimming comes
        // after that call so that the dropped line breaks are counted.
        emit(Kind::Text, match && match->size() > 2 && (*match)[2] == '-' ? support::trim_end(text) : text);
        return match.has_value();
    }

    /// A "-" before the two closing characters of `tag` takes away the white space that follows.
    void trim_after(std::string_view tag) {
        // The size test also keeps the subtraction from wrapping around: "-%}" has its dash at
        // index 0, while a bare "%}" is too short to have one.
        if (tag.size() > 2 && tag[tag.size() - 3] == '-') {
            skip_white_space();
        }
    }

    void take_raw_block(std::string_view opening) {
        static const Pattern end_raw(R"(\{%-?\s*endraw\s*-?%\})");
        const std::size_t line = line_;
        trim_after(opening);
        // Nothing inside is tokenized: `{% raw %}{{ x }}{% endraw %}` gives the text "{{ x }}".
        if (!take_text_before(end_raw)) {
            throw TemplateError("`raw` is not closed", line);
        }
        trim_after(take(end_raw));
    }

    void skip_comment() {
        const std::size_t end = rest_.find("#}");
        if (end == std::string_view::npos) {
            throw TemplateError("the comment is not closed", line_);
        }
        trim_after(advance(end + 2));
    }

    void take_tag(Kind start, std::string_view closing) {
        const std::size_t line = line_;
        emit(start, "");
        int open_braces = 0; // the "}}" of {{ {'a': {}} }} closes nothing
        for (skip_white_space(); !rest_.empty(); skip_white_space()) {
            const std::size_t dash = rest_.starts_with('-') ? 1 : 0;
            // Tested before `take_word`, which would take the dash of "-}}" as a minus sign.
            if (open_braces <= 0 && rest_.substr(dash).starts_with(closing)) {
                emit(Kind::Close, closing);
                trim_after(advance(dash + closing.size()));
                return;
            }
            // In `{{ {'a': 1}}}` the first "}" brings the count back to 0, and the two after it
            // close the tag. Braces within strings do not count, as `take_word` takes a string
            // whole.
            open_braces += rest_.starts_with('{') ? 1 : (rest_.starts_with('}') ? -1 : 0);
            take_word();
        }
        throw TemplateError(fmt::format("missing `{}`", closing), line);
    }

    void take_word() {
        static const Pattern name(R"([A-Za-z_]\w*)");
        static const Pattern index(R"(\d+)");
        static const Pattern number(R"(\d+(\.\d+)?([eE][-+]?\d+)?)");
        static const Pattern symbol(R"([=!<>]=|[-+*/%~<>=|.,:()\[\]{}])");

        if (rest_.starts_with('"') || rest_.starts_with('\'')) {
            take_string();
        } else if (support::is_digit(rest_.front())) {
            // After a dot only digits are taken, or `a.0.1` would end in the number 0.1 instead of
            // two keys. There is a last token to look at because `take_tag` has emitted the start.
            const bool after_dot = tokens_.back().kind == Kind::Symbol && tokens_.back().text == "."; // a.0.1
            emit(Kind::Number, take(after_dot ? index : number));
        } else if (const std::string_view word = take(name); !word.empty()) {
            emit(Kind::Name, word);
        } else if (const std::string_view sign = take(symbol); !sign.empty()) {
            emit(Kind::Symbol, sign);
        } else {
            throw TemplateError(fmt::format("unexpected character `{}`", support::first_character(rest_).bytes), line_);
        }
    }

    void take_string() {
        // The two lists must keep the same order: "n" at index 3 picks the line feed at index 3.
        constexpr std::string_view escapes = "\\'\"nrt";
        constexpr std::string_view escaped = "\\'\"\n\r\t";
        const std::size_t line = line_;
        const std::string_view quote = advance(1);
        std::string text;
        for (std::string_view next = advance(1); next != quote; next = advance(1)) {
            // A closing quote has ended the loop already, even as the last byte of the source, so
            // an empty rest means that none can come. It also ensures that a byte follows each
            // backslash.
            if (rest_.empty()) {
                throw TemplateError("the string is not closed", line);
            }
            if (next != "\\") {
                text += next;
            } else if (const auto which = escapes.find(advance(1)); which != std::string_view::npos) {
                text += escaped[which];
            } else {
                throw TemplateError("unknown escape in a string", line_);
            }
        }
        emit(Kind::String, text);
    }

    std::string_view rest_;
    std::size_t line_ = 1;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> tokenize(std::string_view source) {
    return Lexer(source).run();
}

} // namespace templating
