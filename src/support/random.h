#pragma once

#include "support/bytes.h"
#include "support/error.h"

#include <unistd.h>

namespace support {

/// Up to 256 bytes from the kernel's generator.
inline Bytes random_bytes(std::size_t count) {
    Bytes bytes(count);
    check(::getentropy(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace support
