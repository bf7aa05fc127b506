/*
 * Converts IP addresses between text and bytes with the C library, adding a check before parsing
 * and a correction after printing IPv6.
 */
#include "core/ip_address.h"

#include "support/text.h"

#include <arpa/inet.h>

namespace mirkel_core {
namespace {

template <class Address>
Address parse(std::string_view text, int family, std::string_view family_name) {
    Address address;
    if (support::contains(text, '\0') || ::inet_pton(family, std::string(text).c_str(), address.bytes.data()) != 1) {
        support::fail("invalid {} address syntax", family_name);
    }
    return address;
}

} // namespace

Ipv4Address Ipv4Address::from_str(std::string_view text) {
    return parse<Ipv4Address>(text, AF_INET, "IPv4");
}

std::string Ipv4Address::to_string() const {
    return fmt::format("{}", fmt::join(bytes, "."));
}

Ipv6Address Ipv6Address::from_str(std::string_view text) {
    return parse<Ipv6Address>(text, AF_INET6, "IPv6");
}

std::string Ipv6Address::to_string() const {
    // Large enough for any IPv6 text with its terminator, so the call does not fail for lack of
    // room.
    std::array<char, INET6_ADDRSTRLEN> buffer{};
    const std::string_view text = ::inet_ntop(AF_INET6, bytes.data(), buffer.data(), buffer.size());
    // The C library also gives the obsolete IPv4-compatible addresses a dotted tail. Only mapped ones have it.
    if (support::contains(text, '.') && !text.starts_with("::ffff:")) {
        // The first twelve bytes are zero here, so two groups remain: 1, 2, 3, 4 give 0x102 and
        // 0x304, printed as `::102:304`.
        return fmt::format("::{:x}:{:x}", bytes[12] << 8 | bytes[13], bytes[14] << 8 | bytes[15]);
    }
    return std::string(text);
}

} // namespace mirkel_core
