#include "commands/output.h"

#include "support/descriptor.h"

#include <unistd.h>

namespace mirkelvm {

void print_line(std::string_view text) {
    try {
        support::write_all(STDOUT_FILENO, std::string(text) + '\n');
    } catch (const support::SystemError& error) {
        if (error.code() != EPIPE) {
            support::fail("failed printing to stdout: {}", error);
        }
    }
}

Table::Table(std::initializer_list<std::string_view> titles) {
    constexpr std::size_t identifier_width = 24;
    std::vector<std::string> headings;
    std::vector<std::string> rules;
    for (const std::string_view title : titles) {
        const std::size_t width = title.ends_with(" ID") ? identifier_width : title.size();
        headings.push_back(fmt::format("{:<{}}", title, width));
        rules.emplace_back(width, '-');
    }
    text_ = fmt::format("{}\n{}", fmt::join(headings, " "), fmt::join(rules, " "));
}

} // namespace mirkelvm
