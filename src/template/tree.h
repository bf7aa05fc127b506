#pragma once

// A parsed template.

#include "template/value.h"

#include <string>
#include <variant>
#include <vector>

namespace templating {

/// How deep blocks, expressions and values may nest, so that the code which walks them may recurse.
inline constexpr std::size_t deepest_nesting = 200;

struct Expression {
    enum class Kind {
        Literal,
        Variable,
        Member, ///< operands: the container and the key
        List,
        Object, ///< operands: keys and values by turns
        Not,
        And,
        Or,
        Operator, ///< one or two operands
        IsDefined,
        Filter, ///< operands: the input, then the arguments
    };

    Kind kind;
    std::size_t line;
    /// Of the variable, the operator or the filter.
    std::string name{};
    std::vector<Expression> operands{};
    Value literal{};
    std::size_t depth = 1;
};

struct Statement;
using Block = std::vector<Statement>;

struct Text {
    std::string bytes;
    std::size_t line;
};

struct Output {
    Expression value;
};

struct Branch {
    Expression condition;
    Block body;
};

struct If {
    std::vector<Branch> branches;
    Block otherwise;
};

struct For {
    std::vector<std::string> names;
    Expression sequence;
    Block body;
};

struct Set {
    std::string name;
    Expression value;
};

struct Statement {
    std::variant<Text, Output, If, For, Set> content;
};

} // namespace templating
