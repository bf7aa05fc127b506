#pragma once

namespace mirkelvm::os::linux {

/// Makes the user who called sudo (`SUDO_UID`) the effective one. The real and saved users stay root.
void lower_privileges();

/// Makes root the effective user.
void elevate_privileges();

} // namespace mirkelvm::os::linux
