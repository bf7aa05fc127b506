#pragma once

#include <memory>

namespace support {

template <auto Release>
struct Releaser {
    void operator()(auto* object) const { Release(object); }
};

/// Owns an object of a C library and gives it back with the library's own function.
template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

} // namespace support
