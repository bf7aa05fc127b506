/*
 * Turns the tokens of a template into a tree of statements by recursive descent. `parse_block`
 * collects statements and hands each tag to `parse_tag`, whose `if` and `for` call `parse_block`
 * again for their bodies. Expressions are read from the same `TokenStream`, so each step must
 * leave it exactly where the next one starts.
 */
#include "template/parser.h"

#include <algorithm>

namespace templating {
namespace {

using Kind = Token::Kind;

class StatementParser {
public:
    explicit StatementParser(std::string_view source) : tokens_(source) {}

    /// Parses up to a tag that begins with one of `ends`, and leaves its word to be taken. Without any, it parses
    /// up to the end of the template.
    Block parse_block(std::initializer_list<std::string_view> ends) {
        Block block;
        while (tokens_.peek().kind != Kind::End) {
            const Token& token = tokens_.take();
            if (token.kind == Kind::Text) {
                block.push_back({Text{token.text, token.line}});
            } else if (token.kind == Kind::OutputStart) {
                block.push_back({Output{parse_rest_of_tag()}});
            } else if (std::ranges::any_of(ends, [&](std::string_view end) { return tokens_.sees(end); })) {
                // The start of the tag is already taken but its word is not, so the caller can
                // tell `elif`, `else` and `endif` apart.
                return block;
            } else {
                // Counts the nesting of tags, which bounds the recursion through `parse_block`.
                block.push_back(tokens_.nested([&] { return parse_tag(); }));
            }
        }
        if (ends.size() != 0) {
            // Names the last of `ends`, so callers put the closing word last: an unclosed `if`
            // reports `endif`.
            throw TemplateError(fmt::format("missing `{}`", std::rbegin(ends)[0]), tokens_.peek().line);
        }
        return block;
    }

private:
    Statement parse_tag() {
        if (tokens_.accept("if")) {
            return {parse_if()};
        }
        if (tokens_.accept("for")) {
            return {parse_for()};
        }
        if (tokens_.accept("set")) {
            std::string name = parse_name();
            tokens_.expect("=");
            return {Set{std::move(name), parse_rest_of_tag()}};
        }
        // A closing word that does not belong to the current block ends up here too, such as
        // `endfor` inside an `if`.
        tokens_.refuse("`if`, `for`, `set` or `raw`");
    }

    If parse_if() {
        If statement;
        // The word `if` or `elif` is already taken when a turn starts. `if a`, `elif b`, `else`,
        // `endif` gives two branches and `otherwise`.
        do {
            Expression condition = parse_rest_of_tag();
            statement.branches.push_back({std::move(condition), parse_block({"elif", "else", "endif"})});
        } while (tokens_.accept("elif"));
        if (tokens_.accept("else")) {
            close_tag();
            // Only `endif` ends this block, so an `elif` after `else` is refused by `parse_tag`.
            statement.otherwise = parse_block({"endif"});
        }
        tokens_.expect("endif");
        close_tag();
        return statement;
    }

    // Accepts several names, as in `for key, value in pairs`, which the renderer later matches
    // against the parts of each element.
    For parse_for() {
        std::vector<std::string> names;
        do {
            names.push_back(parse_name());
        } while (tokens_.accept(","));
        tokens_.expect("in");
        Expression sequence = parse_rest_of_tag();
        Block body = parse_block({"endfor"});
        tokens_.expect("endfor");
        close_tag();
        return {std::move(names), std::move(sequence), std::move(body)};
    }

    std::string parse_name() { return tokens_.expect(Kind::Name, "a name").text; }

    Expression parse_rest_of_tag() {
        Expression expression = parse_expression(tokens_);
        close_tag();
        return expression;
    }

    void close_tag() { tokens_.expect(Kind::Close, "the end of the tag"); }

    TokenStream tokens_;
};

} // namespace

Block parse_template(std::string_view source) {
    return StatementParser(source).parse_block({});
}

} // namespace templating
