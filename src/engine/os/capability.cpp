#include "engine/os/capability.h"

#include "support/error.h"

#include <algorithm>
#include <array>

namespace mirkelvm {
namespace {

// By number. Configurations spell number 31 with an underscore that the kernel's name lacks, and number 41 lies
// beyond the last of the mainline kernel.
constexpr std::array<std::string_view, 42> names{"cap_chown",
                                                 "cap_dac_override",
                                                 "cap_dac_read_search",
                                                 "cap_fowner",
                                                 "cap_fsetid",
                                                 "cap_kill",
                                                 "cap_setgid",
                                                 "cap_setuid",
                                                 "cap_setpcap",
                                                 "cap_linux_immutable",
                                                 "cap_net_bind_service",
                                                 "cap_net_broadcast",
                                                 "cap_net_admin",
                                                 "cap_net_raw",
                                                 "cap_ipc_lock",
                                                 "cap_ipc_owner",
                                                 "cap_sys_module",
                                                 "cap_sys_rawio",
                                                 "cap_sys_chroot",
                                                 "cap_sys_ptrace",
                                                 "cap_sys_pacct",
                                                 "cap_sys_admin",
                                                 "cap_sys_boot",
                                                 "cap_sys_nice",
                                                 "cap_sys_resource",
                                                 "cap_sys_time",
                                                 "cap_sys_tty_config",
                                                 "cap_mknod",
                                                 "cap_lease",
                                                 "cap_audit_write",
                                                 "cap_audit_control",
                                                 "cap_set_fcap",
                                                 "cap_mac_override",
                                                 "cap_mac_admin",
                                                 "cap_syslog",
                                                 "cap_wake_alarm",
                                                 "cap_block_suspend",
                                                 "cap_audit_read",
                                                 "cap_perfmon",
                                                 "cap_bpf",
                                                 "cap_checkpoint_restore",
                                                 "cap_mmap_exec"};

} // namespace

Capability Capability::from_str(std::string_view name) {
    const auto* found = std::ranges::find(names, name);
    if (found == names.end()) {
        support::fail("unknown capability: {}", name);
    }
    return {static_cast<std::uint32_t>(found - names.begin())};
}

} // namespace mirkelvm
