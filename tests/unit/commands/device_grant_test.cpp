/*
 * Checks how polling for a token spaces its requests and when it gives up. A fake clock and a
 * scripted service feed one string with the waits and then the token or the error, so a run reads
 * like "5 10 10 token". No real time passes, because sleeping just moves `now` forward.
 */
#include "checks.h"
#include "commands/login/device_grant.h"
#include "http/error.h"

namespace mirkelvm::oauth {
namespace {

using std::chrono::milliseconds;

/// Polls a service that gives `errors` and then the token. Tells the waits in seconds, and the outcome.
std::string poll(const std::string& timing, std::vector<std::string> errors) {
    const auto authorization =
        read_device_authorization({200, "application/json; charset=utf-8",
                                   R"({"device_code":"d","user_code":"u","verification_url":"v",)" + timing + "}"});
    std::string story;
    milliseconds now{};
    const Clock clock{[&] { return now; },
                      [&](milliseconds time) {
                          now += time;
                          story += fmt::format("{} ", time.count() / 1000);
                      }};
    auto next = errors.begin();
    const auto ask = [&]() -> Answer {
        if (next == errors.end()) {
            return {200, std::nullopt, R"({"access_token":"token","token_type":"bearer"})"};
        }
        const std::string& error = *next++;
        if (error == "unreachable") {
            throw http::HttpError(http::HttpError::Kind::Request, "", "");
        }
        return {400, std::nullopt, R"({"error":")" + error + "\"}"};
    };
    // The waits are appended while the call runs and the token after it. If the call throws, the
    // waits so far stay in `story`.
    const std::string error = error_of([&] { story += poll_for_token(authorization, ask, clock); });
    return error == accepted ? story : story + error;
}

TEST(DeviceGrant, AdaptsItsInterval) {
    const std::string pending = "authorization_pending";
    EXPECT_EQ(poll(R"("expires_in":600)", {pending, "slow_down", pending}), "5 10 10 token");
    // A failed request doubles the interval up to 10 seconds: 3 gives 6, then 10. slow_down adds 5
    // to make 15, and the next failure brings it back to 10.
    EXPECT_EQ(poll(R"("expires_in":600,"interval":3)", {"unreachable", "unreachable", "slow_down", "unreachable"}),
              "6 10 15 10 token");
    // The second wait ends at second 10, past the 7 allowed, so the token that a third request
    // would get is never asked for.
    EXPECT_EQ(poll(R"("expires_in":7)", {pending, pending}), "5 5 Server returned error response");
    // The huge interval is cut to 8 seconds, just beyond the lifetime of 7.
    EXPECT_EQ(poll(R"("expires_in":7,"interval":18446744073709551615)", {pending}), "8 Server returned error response");
    EXPECT_EQ(poll(R"("expires_in":18446744073709551615)", {}), "Other error: Failed to convert duration");
    EXPECT_EQ(poll(R"("expires_in":9000000000000000)", {}), "Other error: Failed to calculate timeout");
}

} // namespace
} // namespace mirkelvm::oauth
