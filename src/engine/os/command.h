#pragma once

#include "support/error.h"
#include "support/process.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm {

/// An external program that could not be run, or did not succeed. The text is the program's name.
struct CommandError : support::EnumError<CommandError> {
    using EnumError::EnumError;

    static constexpr Case<std::string, support::Error> ExecutionError{"ExecutionError",
                                                                      "error executing command {}: {}"};
    static constexpr Case<std::string, support::ProcessOutput> ExitStatus{"ExitStatus",
                                                                          "command exit status not success for {}: {}"};
};

/// What a `CommandError` says in place of the program's name.
struct FailureNames {
    std::string cannot_run;
    std::string unsuccessful;
};

/// Runs a program and gives its standard output, trimmed. Throws `CommandError`, also for a program still running
/// after `time_limit`.
std::string run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::optional<FailureNames>& names = std::nullopt,
                        std::optional<std::chrono::seconds> time_limit = std::nullopt);

/// Like `run_program`, and logs the command.
std::string execute(const std::string& program, const std::vector<std::string>& args);

/// `path`, spelt so that no program takes it for an option ("-x") or a protocol ("nbd:x").
std::string path_argument(const std::string& path);

} // namespace mirkelvm
