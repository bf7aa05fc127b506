#pragma once

#include "support/log.h"

namespace mirkelvm::os::linux {

inline constexpr support::Logger logger("mirkelvm::os::linux");

} // namespace mirkelvm::os::linux
