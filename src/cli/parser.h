#pragma once

#include "cli/command.h"
#include "support/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm {

/// The process command line.
struct MainArgs {
    std::string host;
    std::uint16_t port;
    std::optional<std::string> ca_certificate;
    std::size_t verbose;
    std::optional<Command> command;
};

/// Words that make no command. The text is what to show: a complaint, a help page or the version.
class UsageError : public support::Error {
public:
    using Error::Error;
};

/// The user has asked for the text.
class HelpRequest : public UsageError {
public:
    using UsageError::UsageError;
};

// Both take the words after the program name.
MainArgs parse_main_args(const std::vector<std::string>& words);
Command parse_shell_line(const std::vector<std::string>& words);

} // namespace mirkelvm
