#include "checks.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/process.h"
#include "support/temporary.h"

#include <unistd.h>

#include <csignal>
#include <thread>

namespace support {
namespace {

using namespace std::chrono_literals;

class Interrupts : public testing::Test {
protected:
    static void SetUpTestSuite() { catch_interrupts(); }
    void TearDown() override { clear_interrupt(); }

    /// Sends SIGINT to this process, as a Ctrl-C would, a moment after `path` exists.
    static std::jthread interrupt_when(std::string path) {
        return std::jthread([path] {
            while (!exists(path)) {
                std::this_thread::sleep_for(10ms);
            }
            std::this_thread::sleep_for(50ms);
            ::kill(::getpid(), SIGINT);
        });
    }
};

bool running(const std::string& pid) {
    try {
        const std::string stat = read_text_file("/proc/" + pid + "/stat");
        return stat.find(") Z") == std::string::npos;
    } catch (const SystemError&) {
        return false;
    }
}

// The child ignores SIGTERM, and so does the child that it starts, as a stubborn tool would.
TEST_F(Interrupts, CutShortAChildAndWhatItStarted) {
    const TemporaryDirectory directory;
    const std::string started = directory.path() + "/started";
    const auto interrupting = interrupt_when(started);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([&] {
                  run_process("sh", {"-c", "trap '' TERM; sleep 30 & echo $! >" + started + "; wait"});
              }),
              "interrupted by SIGINT");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    clear_interrupt();
    EXPECT_FALSE(running(read_text_file(started)));
}

TEST_F(Interrupts, CutShortAPause) {
    const auto interrupting = interrupt_when("/");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([] { wait_for(30s); }), "interrupted by SIGINT");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(Interrupts, WaitWhileDeferredOrWhileAFailureUnwinds) {
    ::raise(SIGINT);
    {
        const DeferredInterrupts deferred;
        EXPECT_EQ(run_process("sh", {"-c", "sleep 0.2; echo finished"}).out, "finished\n");
        throw_if_interrupted();
    }

    struct Cleanup {
        std::string& out;
        ~Cleanup() { out = run_process("echo", {"cleaned up"}).out; }
    };
    std::string out;
    EXPECT_EQ(error_of([&] {
                  const Cleanup cleanup{out};
                  throw_if_interrupted();
              }),
              "interrupted by SIGINT");
    EXPECT_EQ(out, "cleaned up\n");
}

} // namespace
} // namespace support
