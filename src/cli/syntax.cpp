#include "cli/syntax.h"

#include <cctype>

namespace mirkelvm::syntax {

std::string OptionText::long_name() const {
    return names.substr(names.find("--"));
}

std::string OptionText::value_name() const {
    std::string name = long_name().substr(2);
    for (char& c : name) {
        c = c == '-' ? '_' : static_cast<char>(std::toupper(c));
    }
    return name;
}

std::string OptionText::to_string() const {
    return fmt::format("{} <{}>", long_name(), value_name());
}

Syntax plain(std::string word, std::string about, Command command) {
    return {
        .word = std::move(word),
        .about = std::move(about),
        .make = [command = std::move(command)](const std::vector<Values>& /*values*/) { return command; },
    };
}

} // namespace mirkelvm::syntax
