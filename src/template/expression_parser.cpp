/*
 * Builds an expression tree from tokens by recursive descent. `parse` begins with the loosest
 * operators and each level asks the next tighter one for its operands, down to `primary`, which
 * returns to `parse` for whatever stands in brackets. Nodes with operands are made by `node`,
 * which also works out their line and depth. Parsing stops at the first token that cannot continue
 * the expression and leaves it in the shared stream, so the caller must check what follows.
 */
#include "support/text.h"
#include "template/filters.h"
#include "template/parser.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace templating {
namespace {

using Kind = Expression::Kind;
using Operands = std::vector<Expression>;
using Words = std::initializer_list<std::string_view>;

// Pushing moves each expression with its whole subtree. A braced list of them would copy, because
// the elements of an initializer list are const.
Operands operands(std::same_as<Expression> auto... expressions) {
    Operands list;
    (list.push_back(std::move(expressions)), ...);
    return list;
}

Value number_of(const Token& token) {
    if (!std::ranges::all_of(token.text, support::is_digit)) {
        return Value(std::strtod(token.text.c_str(), nullptr));
    }
    std::uint64_t number = 0;
    const std::string_view digits = token.text;
    // Refuses what 64 bits cannot hold, and leading zeros before a nonzero value: `007` is an
    // error, `0` is not.
    if (std::from_chars(digits.begin(), digits.end(), number).ec != std::errc{} || (number != 0 && digits[0] == '0')) {
        throw TemplateError(fmt::format("invalid number `{}`", digits), token.line);
    }
    return Value(Integer{number});
}

/// One function for each level of precedence, from the loosest to the tightest.
class ExpressionParser {
public:
    explicit ExpressionParser(TokenStream& tokens) : tokens_(tokens) {}

    // Bracketed values, list items and filter arguments all come back through here, so the
    // recursion that brackets cause passes through `nested`. Repeated `not` and repeated signs
    // recurse without `parse` and therefore call `nested` themselves.
    Expression parse() {
        return tokens_.nested([&] { return chain(Kind::Or, {"or"}, &ExpressionParser::conjunction); });
    }

private:
    Expression conjunction() { return chain(Kind::And, {"and"}, &ExpressionParser::negation); }

    // Looser than a comparison, so `not a == b` negates the whole of `a == b`.
    Expression negation() {
        return tokens_.accept("not") ? negate(tokens_.nested([&] { return negation(); })) : comparison();
    }

    // Takes one comparison at most: in `a < b < c` the second `<` is left in the stream.
    Expression comparison() {
        Expression left = sum();
        // `accept` consumes the token, so the look ahead for `in` must come first. `a not in b`
        // then becomes the negation of `a in b`.
        const bool negated = tokens_.sees("in", 1) && tokens_.accept("not");
        if (!sees_any({"==", "!=", "<", "<=", ">", ">=", "in"})) {
            return left;
        }
        const std::string& sign = tokens_.take().text;
        Expression result = node(Kind::Operator, sign, operands(std::move(left), sum()));
        return negated ? negate(std::move(result)) : std::move(result);
    }

    Expression sum() { return chain(Kind::Operator, {"+", "-"}, &ExpressionParser::concatenation); }
    // `~` stands between the other two levels: `a + b ~ c * d` is read as `a + (b ~ (c * d))`.
    Expression concatenation() { return chain(Kind::Operator, {"~"}, &ExpressionParser::product); }
    Expression product() { return chain(Kind::Operator, {"*", "/", "%"}, &ExpressionParser::filtered); }

    // Filters and tests bind tighter than arithmetic but looser than a sign: `2 * x | length`
    // doubles the length, while `-x | length` applies the filter to `-x`. The loop lets them
    // follow one another, each taking the value so far as its input.
    Expression filtered() {
        Expression value = signed_value();
        while (true) {
            if (tokens_.accept("|")) {
                value = filter(std::move(value));
            } else if (tokens_.accept("is")) {
                const bool negated = tokens_.accept("not");
                tokens_.expect("defined");
                Expression test = node(Kind::IsDefined, "", operands(std::move(value)));
                value = negated ? negate(std::move(test)) : std::move(test);
            } else {
                return value;
            }
        }
    }

    Expression filter(Expression input) {
        const Token& name = tokens_.expect(Token::Kind::Name, "the name of a filter");
        Operands arguments = tokens_.accept("(") ? list_until(")") : Operands();
        // The count leaves out the input, which goes in front only afterwards: `x | replace('a',
        // 'b')` is checked with two arguments and becomes a node with three operands.
        if (const auto fault = check_filter_call(name.text, arguments.size())) {
            throw TemplateError(*fault, name.line);
        }
        arguments.insert(arguments.begin(), std::move(input));
        return node(Kind::Filter, name.text, std::move(arguments));
    }

    Expression signed_value() {
        if (!sees_any({"+", "-"})) {
            return access();
        }
        const std::string& sign = tokens_.take().text;
        // A sign becomes an operator with a single operand, which is what tells it from a
        // subtraction or an addition.
        return node(Kind::Operator, sign, operands(tokens_.nested([&] { return signed_value(); })));
    }

    Expression access() {
        Expression value = primary();
        while (sees_any({".", "["})) {
            Expression key = tokens_.take().text == "." ? dotted_key() : parse_until("]");
            value = node(Kind::Member, "", operands(std::move(value), std::move(key)));
        }
        return value;
    }

    // The key becomes a literal, so `a.b` builds the same kind of node as `a['b']`, whereas `a[b]`
    // looks up a variable `b`.
    Expression dotted_key() {
        return literal(tokens_.peek().kind == Token::Kind::Number
                           ? number_of(tokens_.take())
                           : Value(tokens_.expect(Token::Kind::Name, "a name").text));
    }

    Expression primary() {
        if (tokens_.accept("(")) {
            return parse_until(")");
        }
        if (tokens_.accept("[")) {
            return node(Kind::List, "", list_until("]"));
        }
        if (tokens_.accept("{")) {
            return node(Kind::Object, "", list_until("}"));
        }
        if (tokens_.peek().kind == Token::Kind::Number) {
            return literal(number_of(tokens_.take()));
        }
        if (tokens_.peek().kind == Token::Kind::String) {
            return literal(Value(tokens_.take().text));
        }
        const std::string& name = tokens_.expect(Token::Kind::Name, "a value").text;
        // These words are constants before variables are considered, so a variable of the same
        // name cannot be read by its bare name.
        if (name == "true" || name == "True" || name == "false" || name == "False") {
            return literal(Value(name == "true" || name == "True"));
        }
        return name == "none" || name == "None" ? literal({}) : node(Kind::Variable, name, {});
    }

    Expression parse_until(std::string_view closing) {
        Expression value = parse();
        tokens_.expect(closing);
        return value;
    }

    /// Values separated by commas; between braces, pairs of `key: value`.
    Operands list_until(std::string_view closing) {
        Operands list;
        // The closing sign is looked for again after each comma, so a trailing comma is allowed:
        // `[1, 2,]` has two items.
        while (!tokens_.sees(closing)) {
            if (closing == "}") {
                // Keys and values go into one flat list: `{'a': 1, 'b': 2}` gives four operands,
                // which the evaluator takes two at a time.
                list.push_back(parse_until(":"));
            }
            list.push_back(parse());
            if (!tokens_.accept(",")) {
                break;
            }
        }
        tokens_.expect(closing);
        return list;
    }

    /// Operands of the `tighter` level, joined from left to right by any of `signs`.
    Expression chain(Kind kind, Words signs, Expression (ExpressionParser::*tighter)()) {
        Expression left = (this->*tighter)();
        while (sees_any(signs)) {
            const std::string& sign = tokens_.take().text;
            // The result so far becomes the left operand, so `a - b - c` is `(a - b) - c`.
            left = node(kind, sign, operands(std::move(left), (this->*tighter)()));
        }
        return left;
    }

    bool sees_any(Words words) const {
        return std::ranges::any_of(words, [&](std::string_view word) { return tokens_.sees(word); });
    }

    Expression node(Kind kind, const std::string& name, Operands parts) const {
        // Braced initializers run from left to right, so the line is read from `parts` before
        // `parts` is moved away. Keep that order.
        Expression expression{kind, parts.empty() ? tokens_.peek().line : parts.front().line, name, std::move(parts)};
        for (const Expression& operand : expression.operands) {
            // A long chain such as `a + b + c` deepens the tree by one with each sign though the
            // parser only loops, so depth has to be measured on the tree as well as on the
            // recursion.
            expression.depth = std::max(expression.depth, operand.depth + 1);
        }
        tokens_.check_depth(expression.depth);
        return expression;
    }

    Expression negate(Expression operand) const { return node(Kind::Not, "", operands(std::move(operand))); }

    Expression literal(Value value) const {
        return {.kind = Kind::Literal, .line = tokens_.peek().line, .literal = std::move(value)};
    }

    TokenStream& tokens_;
};

} // namespace

Expression parse_expression(TokenStream& tokens) {
    return ExpressionParser(tokens).parse();
}

} // namespace templating
