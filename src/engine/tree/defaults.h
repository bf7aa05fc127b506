#pragma once

// What every image holds before its configuration is looked at.

#include "engine/tree/dir.h"
#include "engine/tree/file.h"

#include <vector>

namespace mirkelvm {

struct AuditDaemon {
    enum class Kind { Auditd, Auditvel, None };

    Kind kind;

    /// "auditd", "auditvel" or "none".
    static AuditDaemon from_str(std::string_view text);
    std::string debug() const;
};

namespace os::linux {

/// Parents first.
std::vector<Dir> default_directories();

/// The kernel, init and daemons of the active toolchain.
std::vector<File> default_files(AuditDaemon audit);

} // namespace os::linux
} // namespace mirkelvm
