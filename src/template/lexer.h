#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace templating {

struct Token {
    enum class Kind {
        Text, ///< what stands outside tags
        OutputStart,
        TagStart,
        Close, ///< of an output or of a tag
        Name,
        Number,
        String, ///< with its escapes resolved
        Symbol,
        End,
    };

    Kind kind;
    std::string text;
    std::size_t line;
};

/// The last token is `End`. Comments, `raw` blocks and the `-` that trims white space are dealt with here.
std::vector<Token> tokenize(std::string_view source);

} // namespace templating
