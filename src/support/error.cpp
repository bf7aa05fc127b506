#include "support/error.h"

#include "support/utf8.h"

#include <cstring>

namespace support {

Error::Error(std::string_view message) : Error(message, quote(message)) {}

// Messages quote paths, which may be any bytes.
Error::Error(std::string_view message, std::string debug) : message_(utf8_lossy(message)), debug_(std::move(debug)) {}

SystemError::SystemError(int code)
    : Error(fmt::format("{} (os error {})", std::strerror(code), code),
            debug_record("Os", {{"code", code}, {"message", std::strerror(code)}})),
      code_(code) {}

} // namespace support
