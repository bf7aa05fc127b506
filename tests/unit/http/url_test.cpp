#include "checks.h"
#include "http/url.h"

namespace http {
namespace {

TEST(Url, TellsUrlsFromPathsAndNormalisesThem) {
    const auto normalise = [](const std::string& text) {
        const auto url = Url::parse(text);
        return url ? url->to_string() : "no URL";
    };
    expect_outcomes(normalise, {
                                   {" HTTPS://Example.COM:443", "https://example.com/"},
                                   {"http:example.com\\a/../b c?\u00E9\\", "http://example.com/b%20c?%C3%A9\\"},
                                   {"https://[::1]:0/cli", "https://[::1]:0/cli"},
                                   {"file:///etc/hosts", "file:///etc/hosts"},
                                   {"Conf:prod", "conf:prod"},
                                   {"c:\\dir", "c:\\dir"},
                                   {"/etc/a:b", "no URL"},
                                   {"./a:b", "no URL"},
                                   {":a", "no URL"},
                                   {"1a:b", "no URL"},
                                   {"https://", "no URL"},
                                   {"https://a b/", "no URL"},
                                   {"https://a:65536/", "no URL"},
                                   {"x://a:b/", "no URL"},
                                   {"https://u@/f", "no URL"},
                               });
}

// The user information runs to the last "@". Only its masked form is ever shown, and only the address is requested.
TEST(Url, KeepsCredentialsOutOfItsText) {
    const auto describe = [](const std::string& text) {
        const auto url = Url::parse(text);
        if (!url) {
            return std::string("no URL");
        }
        const auto& credentials = url->credentials();
        return fmt::format("{} {} {}", url->to_string(), url->address(),
                           credentials ? credentials->user + "|" + credentials->password : "none");
    };
    expect_outcomes(
        describe,
        {
            {"https://jo@corp.example:hunter2@files.example/f",
             "https://jo%40corp.example:***@files.example/f https://files.example/f jo@corp.example|hunter2"},
            {"https://ci:p^w@hunter2@Files.example/f",
             "https://ci:***@files.example/f https://files.example/f ci|p^w@hunter2"},
            {"https://ci:p%5Ew%zz@files.example/", "https://ci:***@files.example/ https://files.example/ ci|p^w%zz"},
            {"https://ci@files.example/", "https://ci@files.example/ https://files.example/ ci|"},
            {"https://:secret@files.example/", "https://:***@files.example/ https://files.example/ |secret"},
            {"https://@files.example/", "https://files.example/ https://files.example/ none"},
            {"x://u:secret@host/p", "x://u:***@host/p x://host/p u|secret"},
            {"x://u:secret@/p", "no URL"},
        });
    EXPECT_FALSE(Url::parse("https://u:p@a.example/x")->join("/y")->credentials());
}

// Proxy variables are quoted as they are written, and need not parse.
TEST(Url, HidesThePasswordOfAnyText) {
    expect_outcomes(hide_password, {
                                       {"http://u:hunt#er2@127.0.0.1:1", "http://u:***@127.0.0.1:1"},
                                       {"u:p@w@proxy:3128", "u:***@proxy:3128"},
                                       {"http://u@proxy:3128", "http://u@proxy:3128"},
                                       {"http://proxy:3128", "http://proxy:3128"},
                                   });
}

} // namespace
} // namespace http
