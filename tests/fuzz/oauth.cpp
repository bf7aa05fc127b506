// Any answer of the authorization service gives a device code, a token or an error, and the waiting ends.

#include "commands/login/device_grant.h"

#include <array>
#include <cstdlib>

namespace {

using namespace mirkelvm::oauth;
using std::chrono::milliseconds;

/// The first byte picks the status and the content type, the rest is the body.
Answer answer_of(std::string_view text) {
    constexpr std::array statuses{200, 200, 400, 401, 428, 500};
    const std::uint8_t choice = text.empty() ? 0 : static_cast<std::uint8_t>(text.front());
    std::optional<std::string> content_type;
    if ((choice & 0x10) == 0) {
        content_type = (choice & 0x20) == 0 ? "application/json; charset=utf-8" : "text/html";
    }
    return {statuses.at(choice % statuses.size()), content_type,
            std::string(text.substr(std::min<std::size_t>(1, text.size())))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Answer answer = answer_of(support::as_chars({data, size}));
    try {
        read_device_authorization(answer);
    } catch (const support::Error&) {
    }

    // A code that lives a minute, on a clock that moves only while the client waits.
    const DeviceAuthorization authorization{"device", "user", "https://auth.example/activate", 60, 1};
    milliseconds now{0};
    int polls = 0;
    const Clock clock{[&] { return now; }, [&](milliseconds wait) { now += wait; }};
    try {
        poll_for_token(
            authorization,
            [&] {
                ++polls;
                return answer;
            },
            clock);
    } catch (const support::Error&) {
    }
    // The client waits at least a second between polls, and stops once the minute is over.
    if (polls > 61) {
        std::abort();
    }
    return 0;
}
