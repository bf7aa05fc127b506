/*
 * Lets the parsers read a template's tokens in order, with lookahead, and turns mismatches into
 * errors that name the line. `accept` and `expect` build on `peek` and `sees`; `nested` keeps the
 * depth of recursion.
 */
#pragma once

#include "template/error.h"
#include "template/lexer.h"
#include "template/tree.h"

namespace templating {

/// The parsers' place in a template.
class TokenStream {
public:
    explicit TokenStream(std::string_view source) : tokens_(tokenize(source)) {}

    // Stops at the last token, so looking or taking past the end keeps giving `End`. The list must
    // not be empty, or `size() - 1` would wrap around.
    const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(next_ + ahead, tokens_.size() - 1)]; }

    const Token& take() {
        const Token& token = peek();
        ++next_;
        return token;
    }

    /// Whether that name or symbol comes next.
    bool sees(std::string_view word, std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        // The kind matters: a string literal `"in"` has the same text as the word `in` but must
        // not pass for it.
        return (token.kind == Token::Kind::Name || token.kind == Token::Kind::Symbol) && token.text == word;
    }

    bool accept(std::string_view word) {
        const bool seen = sees(word);
        next_ += seen ? 1 : 0;
        return seen;
    }

    void expect(std::string_view word) {
        if (!accept(word)) {
            refuse(fmt::format("`{}`", word));
        }
    }

    const Token& expect(Token::Kind kind, std::string_view expected) {
        if (peek().kind != kind) {
            refuse(expected);
        }
        return take();
    }

    [[noreturn]] void refuse(std::string_view expected) const {
        throw TemplateError(fmt::format("expected {} but found `{}`", expected, peek().text), peek().line);
    }

    /// Runs a step of the parser that may recurse.
    auto nested(auto step) {
        // Depth 200 is allowed and 201 throws. The count is not lowered when `step` throws.
        check_depth(++depth_);
        auto result = step();
        --depth_;
        return result;
    }

    void check_depth(std::size_t depth) const {
        if (depth > deepest_nesting) {
            throw TemplateError("nested too deeply", peek().line);
        }
    }

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    std::size_t depth_ = 0;
};

} // namespace templating
