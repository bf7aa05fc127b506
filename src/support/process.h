#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace support {

/// How a child process ended, and what it printed.
struct ProcessOutput {
    int wait_status = 0;
    std::string out;
    std::string err;

    bool succeeded() const { return wait_status == 0; }

    /// "exit status: 1" or "signal: 9 (SIGKILL)".
    std::string status_text() const;
    /// The status, then a line each for the two outputs.
    std::string to_string() const;
    std::string debug() const;
};

/// Runs a program to its end: no shell, standard input empty, both outputs captured. A name without a slash is
/// looked up on `PATH`. Throws if the program cannot be run at all, and `Interrupted` when it is cut short: its
/// process group is then asked to end, and killed a second later. A program still running after `time_limit` is
/// ended in the same way, and an error says so.
ProcessOutput run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& working_directory = std::nullopt,
                          std::optional<std::chrono::seconds> time_limit = std::nullopt);

} // namespace support
