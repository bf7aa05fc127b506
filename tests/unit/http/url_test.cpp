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
                               });
}

} // namespace
} // namespace http
