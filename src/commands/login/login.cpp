#include "commands/login/login.h"

#include "api/envelope.h"
#include "commands/login/credentials.h"
#include "commands/login/device_grant.h"
#include "commands/output.h"
#include "commands/settings.h"
#include "support/log.h"
#include "support/text.h"

#include <algorithm>

namespace mirkelvm {
namespace {

constexpr support::Logger logger("mirkelvm::login");

struct OAuthInfo {
    std::string client_id;
    std::string device_authorization_url;
    std::string token_url;
    std::string userinfo_url;
    std::string audience;
};

OAuthInfo get_oauth_info() {
    const std::string service = fmt::format("https://{}", settings::auth_host);
    if (!http::Url::parse(service)) {
        support::fail("invalid URL: {}", service);
    }
    return {
        .client_id = std::string(settings::client_id),
        .device_authorization_url = service + "/oauth/device/code",
        .token_url = service + "/oauth/token",
        .userinfo_url = service + "/userinfo",
        .audience = fmt::format("https://{}/", settings::console_host),
    };
}

using Form = std::initializer_list<std::pair<std::string_view, std::string_view>>;

std::string encode_form(Form form) {
    const auto is_plain = [](char c) { return support::is_alphanumeric_or({&c, 1}, " *-._"); };
    std::string body;
    for (const auto& [key, value] : form) {
        body += fmt::format("{}{}={}", body.empty() ? "" : "&", key, support::percent_encode(value, is_plain));
    }
    std::ranges::replace(body, ' ', '+');
    return body;
}

/// The exchange that yields the token trusts nothing that can be set on this machine, and goes nowhere else.
oauth::Answer post_form(const std::string& url, Form form) {
    const http::Client client(
        {.system_roots = false, .roots = std::string(settings::oauth_roots), .redirects = http::Redirects::Return});
    http::Response response =
        client.send({http::Method::Post,
                     url,
                     {"Accept: application/json", "Content-Type: application/x-www-form-urlencoded"},
                     encode_form(form)});
    return {response.status().code, response.header("Content-Type"), response.bytes()};
}

oauth::DeviceAuthorization request_device_code(const OAuthInfo& info) {
    const Form form{
        {"scope", "openid profile email console"}, {"client_id", info.client_id}, {"audience", info.audience}};
    try {
        return oauth::read_device_authorization(post_form(info.device_authorization_url, form));
    } catch (const http::HttpError& error) {
        throw support::Error("Request failed", support::debug_tuple("Request", {error.debug()}));
    }
}

std::string obtain_access_token(const OAuthInfo& info) {
    const oauth::DeviceAuthorization authorization = request_device_code(info);
    print_line(fmt::format("Open this URL in your browser:\n\n{}\nand enter the code: \n\n{}",
                           authorization.verification_uri, authorization.user_code));

    const Form form{{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                    {"device_code", authorization.device_code},
                    {"client_id", info.client_id}};
    return oauth::poll_for_token(
        authorization, [&] { return post_form(info.token_url, form); }, oauth::Clock::system());
}

} // namespace

void login(CliData& data) {
    logger.info("Login started");
    const OAuthInfo info = get_oauth_info();
    const std::string access_token = obtain_access_token(info);
    update_cli_client_with_access_token(data, access_token);

    http::Response profile = data.client.get(info.userinfo_url);
    const auto user = mirkel_api::read_json<UserInfo>(profile);
    data.subject = user.to_subject();

    if (data.interactive) {
        print_line(fmt::format("Welcome, {}!", user.nickname));
    } else {
        logger.debug("Saving the access token to disk");
        save_credentials_cache({user, access_token});
    }
}

} // namespace mirkelvm
