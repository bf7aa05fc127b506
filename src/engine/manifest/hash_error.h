#pragma once

#include "core/kalvo/error.h"
#include "support/error.h"

namespace mirkelvm {

struct HashError : support::EnumError<HashError> {
    using EnumError::EnumError;

    static constexpr Case<support::Error> Io{"Io", "IO error while generating hash: {}"};
    static constexpr Case<std::string> ElfParsing{"ElfParsing", "error while parsing ELF file: {}"};
    static constexpr Case<mirkel_core::KalvoError> Kalvo{"Kalvo", "unable to add entry to Kalvo approval list: {}"};
};

} // namespace mirkelvm
