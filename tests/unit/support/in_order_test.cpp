#include "checks.h"
#include "support/in_order.h"
#include "support/log.h"

#include <chrono>
#include <thread>

namespace support {
namespace {

constexpr Logger logger("test");

/// Runs 200 items, each of which logs, and gives the log. The work takes longer for some, so that the threads
/// overtake each other.
std::string log_of(const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& finish) {
    testing::internal::CaptureStdout();
    const std::string error = error_of([&] {
        in_order(
            200, [](std::size_t index) { return index % 7 == 3; },
            [&](std::size_t index) {
                logger.warn("doing {}", index);
                std::this_thread::sleep_for(std::chrono::microseconds(index % 5 * 300));
                work(index);
            },
            [&](std::size_t index) {
                logger.warn("finishing {}", index);
                finish(index);
            });
    });
    return testing::internal::GetCapturedStdout() + error;
}

std::string sequential_log(std::size_t items, std::string_view end = "") {
    std::string log;
    for (std::size_t index = 0; index < items; ++index) {
        log += fmt::format("WARN test - doing {}\nWARN test - finishing {}\n", index, index);
    }
    return log + std::string(end);
}

TEST(InOrder, LogsAndFinishesAsOneThreadWould) {
    const auto here = std::this_thread::get_id();
    std::vector<std::size_t> finished;
    std::size_t alone_elsewhere = 0;
    EXPECT_EQ(log_of(
                  [&](std::size_t index) {
                      if (index % 7 == 3 && std::this_thread::get_id() != here) {
                          ++alone_elsewhere;
                      }
                  },
                  [&](std::size_t index) { finished.push_back(index); }),
              sequential_log(200) + accepted);
    EXPECT_EQ(finished.size(), 200);
    EXPECT_TRUE(std::ranges::is_sorted(finished));
    EXPECT_EQ(alone_elsewhere, 0);
}

TEST(InOrder, ThrowsTheFirstFailureInOrderAndFinishesNothingAfter) {
    std::size_t finished = 0;
    const auto fail_at = [](std::size_t first, std::size_t second) {
        return [=](std::size_t index) {
            if (index == first || index == second) {
                support::fail("failed at {}", index);
            }
        };
    };
    EXPECT_EQ(log_of(fail_at(150, 50), [&](std::size_t) { ++finished; }),
              sequential_log(50, "WARN test - doing 50\nfailed at 50"));
    EXPECT_EQ(finished, 50);
    EXPECT_EQ(log_of([](std::size_t) {}, fail_at(17, 24)),
              sequential_log(17, "WARN test - doing 17\n"
                                 "WARN test - finishing 17\nfailed at 17"));
    EXPECT_EQ(log_of(fail_at(10, 199), [](std::size_t) {}), sequential_log(10, "WARN test - doing 10\nfailed at 10"));
}

} // namespace
} // namespace support
