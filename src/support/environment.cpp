#include "support/environment.h"

#include "support/error.h"
#include "support/utf8.h"

#include <cstdlib>

namespace support {

std::optional<std::string> find_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return value;
}

std::string require_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw Error("environment variable not found", "NotPresent");
    }
    if (!is_utf8(value)) {
        throw Error("environment variable was not valid unicode: " + quote(value),
                    debug_tuple("NotUnicode", {quote(value)}));
    }
    return value;
}

} // namespace support
