// Any bytes give an output or an error that names a line, or are interrupted.

#include "template/template.h"
#include "document/json.h"
#include "support/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

/// When the render under way began, or the epoch between renders.
std::atomic<Clock::time_point> render_began{};
std::atomic<bool> interrupted_here{false};

/// The bound on work stops a runaway only after seconds, which are minutes under the sanitizers: a render that takes
/// more than a second is interrupted, as Ctrl-C would interrupt it.
[[noreturn]] void interrupt_long_renders() {
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point began = render_began.load();
        if (began != Clock::time_point() && Clock::now() - began > std::chrono::seconds(1)) {
            render_began.store(Clock::time_point());
            interrupted_here.store(true);
            ::kill(::getpid(), SIGINT);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto variables = templating::Value::from_document(document::parse_json(
        R"({"s": "t\u00e9xt", "n": -7, "f": 0.5, "l": [1, "a", [true]], "o": {"a": null, "b": 2}})"));
    [[maybe_unused]] static const bool watching = [] {
        support::catch_interrupts();
        std::thread(interrupt_long_renders).detach();
        return true;
    }();
    // A signal that came from outside ends the fuzzer, as it would without these handlers.
    if (support::interruption() != 0 && !interrupted_here.exchange(false)) {
        support::end_by_interruption();
    }
    support::clear_interrupt();

    render_began.store(Clock::now());
    try {
        templating::Template(support::as_chars({data, size})).render(*variables.object(), [](std::string_view) {});
    } catch (const support::Interrupted&) {
    } catch (const support::Error& error) {
        if (error.to_string().find(" at line ") == std::string::npos) {
            std::abort();
        }
    }
    render_began.store(Clock::time_point());
    return 0;
}
