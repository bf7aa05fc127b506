#pragma once

#include <string>
#include <string_view>

namespace http {

/// A body as UTF-8. A byte-order mark decides its character set, else the `charset` of its content type, else it is
/// UTF-8. What cannot be decoded becomes U+FFFD.
std::string decode_text(std::string_view body, std::string_view content_type);

} // namespace http
