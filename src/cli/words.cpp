#include "cli/words.h"

#include "support/error.h"
#include "support/text.h"
#include "support/utf8.h"

namespace mirkelvm {
namespace {

char take(std::string_view& rest) {
    const char c = rest.front();
    rest.remove_prefix(1);
    return c;
}

/// Takes what follows an opening quote, up to and including the closing one.
std::string take_quoted(std::string_view& rest, char quote) {
    std::string text;
    while (!rest.empty()) {
        const char c = take(rest);
        if (c == quote) {
            return text;
        }
        const bool escapes = quote == '"' && c == '\\' && !rest.empty() && support::contains("$`\"\\\n", rest.front());
        text += escapes ? take(rest) : c;
    }
    support::fail("Mismatched quotes: the quotes in the line do not match");
}

std::string take_word(std::string_view& rest) {
    std::string word;
    while (!rest.empty() && !support::is_white_space(support::first_character(rest).code)) {
        const char c = take(rest);
        if (c == '\'' || c == '"') {
            word += take_quoted(rest, c);
        } else {
            word += c == '\\' && !rest.empty() ? take(rest) : c;
        }
    }
    return word;
}

} // namespace

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    for (line = support::trim_start(line); !line.empty(); line = support::trim_start(line)) {
        words.push_back(take_word(line));
    }
    return words;
}

} // namespace mirkelvm
