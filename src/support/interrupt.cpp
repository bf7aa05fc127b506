#include "support/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace support {
namespace {

constexpr std::array stopping_signals{SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught{0};
/// A byte is written to it for each signal, and it is emptied only when the signal is forgotten.
std::array<int, 2> signal_pipe{-1, -1};
int deferring = 0;

void take_note(int signal) {
    const int saved_errno = errno;
    if (signal != SIGINT) {
        caught.store(signal);
    } else {
        int none = 0;
        caught.compare_exchange_strong(none, signal);
    }
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], "", 1); // a full pipe is readable enough
    errno = saved_errno;
}

bool deferred() {
    return deferring > 0 || std::uncaught_exceptions() > 0;
}

std::string signal_name(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? fmt::format("SIG{}", name) : fmt::format("signal {}", signal);
}

} // namespace

Interrupted::Interrupted(int signal) : Error(fmt::format("interrupted by {}", signal_name(signal))) {}

void catch_interrupts() {
    check(::pipe2(signal_pipe.data(), O_CLOEXEC | O_NONBLOCK));
    struct sigaction action{};
    action.sa_handler = take_note;
    // No SA_RESTART: a call that blocks despite the waits of ours must not be resumed after the signal.
    sigemptyset(&action.sa_mask);
    for (const int signal : stopping_signals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : stopping_signals) {
        // One ignored by whoever started the program, as `nohup` or a shell's `&` do, stays ignored, for the
        // programs that it starts too.
        struct sigaction inherited{};
        check(::sigaction(signal, nullptr, &inherited));
        if (inherited.sa_handler != SIG_IGN) {
            check(::sigaction(signal, &action, nullptr));
        }
    }
}

int interruption() {
    return caught.load();
}

void throw_if_interrupted() {
    if (const int signal = caught.load(); signal != 0 && !deferred()) {
        throw Interrupted(signal);
    }
}

int interrupt_descriptor() {
    return deferred() ? -1 : signal_pipe[0];
}

int signal_descriptor() {
    return signal_pipe[0];
}

// In this order: a signal that comes in between is then still known, though its byte may be taken.
void clear_interrupt() {
    caught.store(0);
    std::array<char, 64> bytes;
    while (signal_pipe[0] >= 0 && ::read(signal_pipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

void wait_for(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (auto left = time; left.count() > 0;
         left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())) {
        throw_if_interrupted();
        pollfd signal{interrupt_descriptor(), POLLIN, 0};
        if (::poll(&signal, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX))) < 0 && errno != EINTR) {
            throw SystemError(errno);
        }
    }
    throw_if_interrupted();
}

DeferredInterrupts::DeferredInterrupts() {
    ++deferring;
}

DeferredInterrupts::~DeferredInterrupts() {
    --deferring;
}

void end_by_interruption() {
    const int signal = caught.load();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal); // the conventional status, should the signal not end the process
}

} // namespace support
