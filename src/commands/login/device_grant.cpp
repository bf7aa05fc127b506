#include "commands/login/device_grant.h"

#include "document/json.h"
#include "http/error.h"
#include "support/interrupt.h"
#include "support/text.h"

#include <algorithm>

namespace mirkelvm::oauth {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds default_interval = 5s;
constexpr seconds slow_down_step = 5s;
constexpr seconds longest_back_off = 10s;

struct TokenAnswer {
    std::string access_token;
    std::string token_type;

    static auto describe() {
        using namespace document;
        return record("TokenAnswer", required("access_token", &TokenAnswer::access_token),
                      required("token_type", &TokenAnswer::token_type));
    }
};

struct ErrorAnswer {
    std::string error;
    std::optional<std::string> error_description;

    static auto describe() {
        using namespace document;
        return record("ErrorAnswer", required("error", &ErrorAnswer::error),
                      optional("error_description", &ErrorAnswer::error_description));
    }
};

/// The service has said no. Only the debug text tells why.
class Refusal : public support::Error {
public:
    explicit Refusal(const ErrorAnswer& answer)
        : Error("Server returned error response",
                support::debug_record("ServerResponse",
                                      {{"error", answer.error}, {"error_description", answer.error_description}})),
          reason_(answer.error) {}

    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

template <class T>
T parse(const std::string& body) {
    return support::with_context([&] { return document::from_json<T>(body); }, "Failed to parse server response");
}

/// Status 200 carries the result, and any other an error (RFC 6749, section 5).
template <class T>
T read_answer(const Answer& answer) {
    constexpr std::string_view json = "application/json";
    if (answer.status != 200) {
        if (answer.body.empty()) {
            support::fail("Other error: Server returned empty error response");
        }
        throw Refusal(parse<ErrorAnswer>(answer.body));
    }
    if (answer.content_type && !support::ascii_lower(*answer.content_type).starts_with(json)) {
        support::fail("Other error: Unexpected response Content-Type: {}, should be `{}`",
                      support::quote(*answer.content_type), json);
    }
    if (answer.body.empty()) {
        support::fail("Other error: Server returned empty response body");
    }
    return parse<T>(answer.body);
}

milliseconds deadline_after(milliseconds now, std::uint64_t lifetime) {
    if (std::cmp_greater(lifetime, std::chrono::floor<seconds>(milliseconds::max()).count())) {
        support::fail("Other error: Failed to convert duration");
    }
    // Half of the range is left for the waits that are added to it.
    if (seconds(lifetime) > milliseconds::max() / 2 - now) {
        support::fail("Other error: Failed to calculate timeout");
    }
    return now + seconds(lifetime);
}

} // namespace

Clock Clock::system() {
    return {[] { return std::chrono::floor<milliseconds>(std::chrono::system_clock::now().time_since_epoch()); },
            [](milliseconds time) { support::wait_for(time); }};
}

DeviceAuthorization read_device_authorization(const Answer& answer) {
    return read_answer<DeviceAuthorization>(answer);
}

std::string poll_for_token(const DeviceAuthorization& authorization, const std::function<Answer()>& poll,
                           const Clock& clock) {
    const milliseconds deadline = deadline_after(clock.now(), authorization.expires_in);
    // Waiting on after the code has expired would gain nothing.
    seconds interval(std::min(authorization.interval.value_or(default_interval.count()), authorization.expires_in + 1));

    while (clock.now() <= deadline) {
        try {
            return read_answer<TokenAnswer>(poll()).access_token;
        } catch (const http::HttpError&) {
            interval = std::min(2 * interval, longest_back_off);
        } catch (const Refusal& refusal) {
            if (refusal.reason() == "slow_down") {
                interval += slow_down_step;
            } else if (refusal.reason() != "authorization_pending") {
                throw;
            }
        }
        clock.sleep(interval);
    }
    throw Refusal({"expired_token", "This device code has expired."});
}

} // namespace mirkelvm::oauth
