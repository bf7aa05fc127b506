#pragma once

#include "support/format.h"

#include <string>
#include <string_view>
#include <vector>

namespace support {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

/// Records up to `level` are written. It starts at `Warn`.
void set_log_level(LogLevel level);

/// Records that a thread held back, to be written later where they belong among the others.
class HeldRecords {
public:
    /// Writes them, in the order in which they came.
    void write() const;

private:
    friend class Logger;
    friend class HoldingRecords;

    std::vector<std::pair<LogLevel, std::string>> records_;
};

/// While it lives, what this thread logs goes into `held` instead.
class HoldingRecords {
public:
    explicit HoldingRecords(HeldRecords& held);
    HoldingRecords(const HoldingRecords&) = delete;
    HoldingRecords& operator=(const HoldingRecords&) = delete;
    ~HoldingRecords();

private:
    HeldRecords* outer_;
};

/// Writes the records of one target to standard output as "LEVEL target - message".
class Logger {
public:
    constexpr explicit Logger(std::string_view target, std::string_view leaf = {}) : target_(target), leaf_(leaf) {}

    /// The logger of `target::leaf`.
    constexpr Logger child(std::string_view leaf) const { return Logger(target_, leaf); }

    template <class... Args>
    void error(fmt::format_string<const Args&...> format, const Args&... args) const {
        write(LogLevel::Error, format, fmt::make_format_args(args...));
    }

    template <class... Args>
    void warn(fmt::format_string<const Args&...> format, const Args&... args) const {
        write(LogLevel::Warn, format, fmt::make_format_args(args...));
    }

    template <class... Args>
    void info(fmt::format_string<const Args&...> format, const Args&... args) const {
        write(LogLevel::Info, format, fmt::make_format_args(args...));
    }

    template <class... Args>
    void debug(fmt::format_string<const Args&...> format, const Args&... args) const {
        write(LogLevel::Debug, format, fmt::make_format_args(args...));
    }

private:
    void write(LogLevel level, fmt::string_view format, fmt::format_args args) const;

    std::string_view target_;
    std::string_view leaf_;
};

} // namespace support
