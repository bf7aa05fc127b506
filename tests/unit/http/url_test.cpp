#include "checks.h"
#include "http/url.h"

namespace http {
namespace {

std::string normalise(const std::string& text) {
    const auto url = Url::parse(text);
    return url ? url->to_string() : "no URL";
}

TEST(Url, TellsUrlsFromPathsAndNormalisesThem) {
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

// A domain name is requested and shown in ASCII. The mapping may not yield a byte that a host cannot have.
TEST(Url, WritesDomainNamesInAscii) {
    expect_outcomes(normalise, {
                                   {"https://\u00F1.mirkel.example/f", "https://xn--ida.mirkel.example/f"},
                                   {"https://%C3%91.Mirkel.example/", "https://xn--ida.mirkel.example/"},
                                   {"http://fa\u00DF.example:8080/", "http://xn--fa-hia.example:8080/"},
                                   {"https://\u00F1\u3002example/", "https://xn--ida.example/"},
                                   {"https://\uFF11\uFF12\uFF17.0.0.1/", "https://127.0.0.1/"},
                                   {"https://ab--c.example/", "https://ab--c.example/"},
                                   {"https://a\uFF1Cb.\u00F1/", "no URL"},
                                   {"https://a\uFF0Fb.\u00F1/", "no URL"},
                                   {"https://a\u200Cb.example/", "no URL"},
                                   {"https://\u0661.example/", "no URL"},
                               });
    const auto moved = Url::parse("https://a.example/x")->join("//\u00D1.example/y");
    EXPECT_EQ(moved->to_string(), "https://xn--ida.example/y");
    EXPECT_EQ(moved->origin(), Url::parse("https://xn--ida.example/")->origin());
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
