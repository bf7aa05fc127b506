/*
 * Formats a log call into one line and prints it to standard output, or parks it for later.
 * Logger::write drops what the level excludes, then looks at the thread's `holder`: if that is
 * set, the line joins its records, otherwise it goes to the shared appender. HoldingRecords sets
 * and restores that pointer, and HeldRecords::write sends parked lines down the same way as direct
 * ones.
 */
#include "support/log.h"

#include "support/descriptor.h"
#include "support/utf8.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <unistd.h>

#include <array>
#include <utility>

namespace support {
namespace {

struct LevelInfo {
    std::string_view name;
    spdlog::level::level_enum severity;
};

// Indexed by the enumerator's value, so the rows must stay in the order of LogLevel: Debug is 3
// and finds "DEBUG".
const LevelInfo& info_of(LogLevel level) {
    static constexpr std::array<LevelInfo, 5> levels{{
        {"ERROR", spdlog::level::err},
        {"WARN", spdlog::level::warn},
        {"INFO", spdlog::level::info},
        {"DEBUG", spdlog::level::debug},
        {"TRACE", spdlog::level::trace},
    }};
    return levels.at(static_cast<std::size_t>(level));
}

/// Writes each record at once, so records and printed results keep their order. A reader that does not read holds
/// it up only until a signal comes.
class StandardOutput final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t record;
        formatter_->format(message, record);
        write_unless_interrupted(STDOUT_FILENO, {record.data(), record.size()});
    }

    void flush_() override {}
};

spdlog::logger& appender() {
    static spdlog::logger instance = [] {
        spdlog::logger logger("stdout", std::make_shared<StandardOutput>());
        // The record already carries its level and target, so the pattern adds nothing but the
        // line end.
        logger.set_pattern("%v");
        logger.set_level(spdlog::level::warn);
        return logger;
    }();
    return instance;
}

thread_local HeldRecords* holder = nullptr;

void write_record(LogLevel level, const std::string& record) {
    // Passed as an argument, since braces within a record would otherwise be read as a format.
    appender().log(info_of(level).severity, "{}", record);
}

} // namespace

void HeldRecords::write() const {
    for (const auto& [level, record] : records_) {
        write_record(level, record);
    }
}

// Keeping the previous holder lets these nest, provided that they end in reverse order on the
// thread that made them.
HoldingRecords::HoldingRecords(HeldRecords& held) : outer_(std::exchange(holder, &held)) {}

HoldingRecords::~HoldingRecords() {
    holder = outer_;
}

void set_log_level(LogLevel level) {
    appender().set_level(info_of(level).severity);
}

void Logger::write(LogLevel level, fmt::string_view format, fmt::format_args args) const {
    const auto& [name, severity] = info_of(level);
    // Tested before formatting, so a suppressed record costs no text.
    if (!appender().should_log(severity)) {
        return;
    }
    std::string record = fmt::format("{} {}{}{} - {}", name, target_, leaf_.empty() ? "" : "::", leaf_,
                                     utf8_lossy(fmt::vformat(format, args)));
    if (holder != nullptr) {
        holder->records_.emplace_back(level, std::move(record));
    } else {
        write_record(level, record);
    }
}

} // namespace support
