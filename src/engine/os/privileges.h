#pragma once

#include <sys/types.h>

namespace mirkelvm::os::linux {

struct Owner {
    uid_t uid;
    gid_t gid;
};

/// Who is to own what a build leaves on the host: the user who called sudo (`SUDO_UID`, `SUDO_GID`), else the
/// effective user.
Owner invoking_owner();

/// Makes the user who called sudo (`SUDO_UID`) the effective one. The real and saved users stay root.
void lower_privileges();

/// Makes root the effective user.
void elevate_privileges();

} // namespace mirkelvm::os::linux
