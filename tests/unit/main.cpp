// Runs the unit tests, each within a bound. GoogleTest has none, and a test that hangs would hold the suite for ever.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The slowest test takes a minute and a half under the sanitizers: a bound of about three times that leaves room
// for a busy machine, and still tells of a hang within minutes.
constexpr std::chrono::seconds bound{300};

struct Ended {
    std::string suite;
    std::string name;
    std::string failure; // empty if it passed
};

/// Ends the process once a test has run past `bound`. It names the test on standard error, and as a failure in the
/// XML report, with the tests that ended before it: GoogleTest writes its own report only at the end, which a hung
/// test never reaches.
class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::optional<std::string> report)
        : report_(std::move(report)), thread_([this](std::stop_token stop) { watch(stop); }) {}

    void OnTestStart(const testing::TestInfo& test) override {
        const std::lock_guard lock(mutex_);
        running_ = Ended{test.test_suite_name(), test.name(), ""};
        deadline_ = Clock::now() + bound;
        changed_.notify_one();
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        const std::lock_guard lock(mutex_);
        ended_.push_back({test.test_suite_name(), test.name(), test.result()->Failed() ? "failed" : ""});
        running_.reset();
    }

private:
    void watch(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            const Clock::time_point deadline = deadline_;
            if (!running_) {
                changed_.wait(lock, stop, [&] { return running_.has_value(); });
            } else if (!changed_.wait_until(lock, stop, deadline, [&] { return !running_ || deadline_ != deadline; }) &&
                       !stop.stop_requested()) {
                overran();
            }
        }
    }

    /// Holds the lock to the end, so that no test ends meanwhile.
    [[noreturn]] void overran() {
        std::fprintf(stderr, "%s.%s did not end within %lld s: the suite stops here\n", running_->suite.c_str(),
                     running_->name.c_str(), static_cast<long long>(bound.count()));
        if (report_) {
            // In the words of pytest-timeout, so that scripts/test tells of an overrun in any suite alike.
            running_->failure = "Timeout >" + std::to_string(bound.count()) + "s";
            ended_.push_back(*running_);
            write_report();
        }
        std::_Exit(EXIT_FAILURE); // the hung test still holds what the exit handlers would release
    }

    /// The few elements of JUnit XML that readers count. The names are C++ identifiers and '/', with nothing to
    /// escape.
    void write_report() const {
        std::ofstream out(*report_);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
        for (const Ended& test : ended_) {
            out << "  <testcase classname=\"" << test.suite << "\" name=\"" << test.name << '"';
            if (test.failure.empty()) {
                out << "/>\n";
            } else {
                out << "><failure message=\"" << test.failure << "\"/></testcase>\n";
            }
        }
        out << "</testsuites>\n";
    }

    std::optional<std::string> report_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Ended> running_;
    Clock::time_point deadline_;
    std::vector<Ended> ended_;
    std::jthread thread_; // last, so that it starts when all else is there, and is stopped first
};

/// The file of `--gtest_output=xml:FILE`, the form in which scripts/test asks for a report.
std::optional<std::string> report_file() {
    const std::string output = GTEST_FLAG_GET(output);
    if (output.starts_with("xml:")) {
        return output.substr(4);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    Watchdog watchdog(report_file());
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&watchdog);
    const int status = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    return status;
}
