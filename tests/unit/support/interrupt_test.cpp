#include "checks.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/process.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace support {
namespace {

using namespace std::chrono_literals;

/// Sleeps for `time`, or until `stop` is requested.
void sleep_unless_stopped(std::stop_token stop, std::chrono::milliseconds time) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any().wait_for(lock, stop, time, [] { return false; });
}

class Interrupts : public testing::Test {
protected:
    static void SetUpTestSuite() { catch_interrupts(); }
    void TearDown() override { clear_interrupt(); }

    /// Sends SIGINT to this process, as a Ctrl-C would, a moment after `path` exists. With `again`, it goes on
    /// sending one at that interval, as a user who keeps pressing Ctrl-C, for ten seconds or until it is stopped.
    static std::jthread interrupt_when(std::string path, std::chrono::milliseconds again = 0ms) {
        return std::jthread([path, again](std::stop_token stop) {
            while (!exists(path)) {
                std::this_thread::sleep_for(10ms);
            }
            std::this_thread::sleep_for(50ms);
            const auto end = std::chrono::steady_clock::now() + 10s;
            do {
                ::kill(::getpid(), SIGINT);
                sleep_unless_stopped(stop, again);
            } while (again > 0ms && !stop.stop_requested() && std::chrono::steady_clock::now() < end);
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

// The child ignores SIGTERM, and so does the child that it starts, as a stubborn tool would. They get a second's
// grace before SIGKILL, however many signals come during it.
TEST_F(Interrupts, CutShortAChildAndWhatItStarted) {
    for (const auto again : {0ms, 200ms}) {
        const TemporaryDirectory directory;
        const std::string started = directory.path() + "/started";
        auto interrupting = interrupt_when(started, again);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            error_of([&] { run_process("sh", {"-c", "trap '' TERM; sleep 30 & echo $! >" + started + "; wait"}); }),
            "interrupted by SIGINT");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "with a signal every " << again.count() << " ms";
        interrupting.request_stop();
        interrupting.join();
        clear_interrupt();
        EXPECT_FALSE(running(read_text_file(started)));
    }
}

TEST_F(Interrupts, CutShortAPause) {
    const auto interrupting = interrupt_when("/");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([] { wait_for(30s); }), "interrupted by SIGINT");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

/// A pipe that blocks, as standard output may, and that is full but for `room` bytes. Its reader does not block.
struct FullPipe {
    explicit FullPipe(std::size_t room = 0) {
        std::array<int, 2> ends{};
        check(::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK));
        reader = Descriptor(ends[0]);
        writer = Descriptor(ends[1]);
        while (::write(writer.get(), "full", 4) > 0) {
        }
        check(::fcntl(writer.get(), F_SETFL, 0));
        std::string taken(room, '\0');
        check(::read(reader.get(), taken.data(), room));
    }

    Descriptor reader;
    Descriptor writer;
};

TEST_F(Interrupts, CutShortAReadOrAWriteThatWaits) {
    const TemporaryDirectory directory;
    const std::string fifo = directory.path() + "/fifo";
    check(::mkfifo(fifo.c_str(), 0600));
    const FullPipe pipe;
    const std::function<void()> waits[] = {
        [&] { read_file(fifo); },
        [&] { write_all(pipe.writer.get(), "more"); },
    };
    for (const auto& wait : waits) {
        const auto interrupting = interrupt_when("/");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(error_of(wait), "interrupted by SIGINT");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        clear_interrupt();
    }
}

// A pipe with room takes PIPE_BUF bytes whole. A longer write takes what fits and then waits for the reader, even
// after a signal.
TEST_F(Interrupts, ALogLineWaitsForNoReaderOnceASignalHasCome) {
    struct Case {
        std::size_t room;
        std::string line;
        std::string_view ending; // of what the pipe holds after the line was written
    };
    const Case cases[] = {
        {0, "dropped\n", "full"},
        {4096, std::string(8192, 'x') + "cut\n", "xxxx"}, // a page free, for the first PIPE_BUF bytes
    };
    ::raise(SIGTERM);
    for (const auto& [room, line, ending] : cases) {
        const FullPipe pipe(room);
        bool rescued = false;
        {
            // Empties the pipe if the line is still being written after a while, so that a failure ends.
            const std::jthread rescue([&](std::stop_token stop) {
                sleep_unless_stopped(stop, 5s);
                rescued = !stop.stop_requested();
                std::array<char, 4096> taken{};
                while (!stop.stop_requested()) {
                    if (::read(pipe.reader.get(), taken.data(), taken.size()) < 0) {
                        std::this_thread::sleep_for(10ms);
                    }
                }
            });
            const DeferredInterrupts deferred;
            write_unless_interrupted(pipe.writer.get(), line);
        }
        EXPECT_FALSE(rescued) << "with " << room << " bytes of room";
        std::array<char, 4> last{};
        while (::read(pipe.reader.get(), last.data(), last.size()) > 0) {
        }
        EXPECT_EQ(std::string_view(last.data(), last.size()), ending) << "with " << room << " bytes of room";
    }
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
