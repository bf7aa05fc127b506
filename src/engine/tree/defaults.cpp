/*
 * Lists the directories and programs that go into an image by default, as plain `Dir` and `File`
 * values; nothing is created here. The audit choice, parsed from its word, decides which audit
 * programs join the three fixed ones. Sources lie in the active toolchain, so building the file
 * list fails without `HOME`.
 */
#include "engine/tree/defaults.h"

#include "engine/toolchain.h"
#include "engine/tree/accounts.h"
#include "support/path.h"

#include <algorithm>
#include <array>

namespace mirkelvm {

AuditDaemon AuditDaemon::from_str(std::string_view text) {
    constexpr std::array<std::string_view, 3> words{"auditd", "auditvel", "none"};
    const auto* word = std::ranges::find(words, text);
    if (word == words.end()) {
        support::fail("possible values: {}", fmt::join(words, ", "));
    }
    // The position in `words` becomes the `Kind`, so both must keep one order: "auditvel" is at 1,
    // which is `Kind::Auditvel`.
    return {static_cast<Kind>(word - words.begin())};
}

std::string AuditDaemon::debug() const {
    // Indexed by the enumerator's value, so the names follow the order of the enum.
    return std::array{"Auditd", "Auditvel", "None"}.at(static_cast<std::size_t>(kind));
}

namespace os::linux {
namespace {

// `owner` serves as user and group, since each account has a group of the same number. Mode 0500
// lets that user read and run the program and gives group and others nothing.
File toolchain_program(std::string_view name, std::string destination, std::uint32_t owner,
                       std::optional<std::string> label, std::initializer_list<std::string_view> capabilities = {}) {
    File file{
        .source = SourceFile::within(get_toolchain_path(), fmt::format("bin/{}", name)),
        .destination = std::move(destination),
        .uid = owner,
        .gid = owner,
        .permissions = 0500,
        .label = std::move(label),
    };
    // Without capabilities the field stays unset, because an empty list that is set would still
    // write the attribute.
    if (capabilities.size() != 0) {
        std::ranges::transform(capabilities, std::back_inserter(file.capabilities.emplace()), Capability::from_str);
    }
    return file;
}

} // namespace

// The order matters: `Dir::create` needs an existing parent, so "/boot/efi" follows "/boot". Owner
// and group stay at their default of 0.
std::vector<Dir> default_directories() {
    return {
        {.path = "/boot", .premount_req = true, .permissions = 0755, .label = "boot"},
        {.path = "/boot/efi", .premount_req = true, .permissions = 0755, .label = "boot"},
        {.path = "/boot/efi/EFI", .permissions = 0755},
        {.path = "/boot/efi/EFI/BOOT", .permissions = 0755},
        {.path = "/dev", .permissions = 0755, .label = "dev"},
        {.path = "/etc", .permissions = 0755, .label = "etc"},
        {.path = "/proc", .permissions = 0555, .label = "dev"},
        {.path = "/sbin", .permissions = 0755, .label = "bin"},
        {.path = "/sys", .permissions = 0555, .label = "dev"},
        {.path = "/usr", .premount_req = true, .permissions = 0755, .label = "usr"},
        {.path = "/var", .premount_req = true, .permissions = 0755, .label = "var"},
    };
}

std::vector<File> default_files(AuditDaemon audit) {
    std::vector<File> files{
        toolchain_program("kernel", "/boot/efi/EFI/BOOT/BOOTX64.efi", account::root, std::nullopt),
        toolchain_program("init", "/sbin/init", account::root, "init"),
        toolchain_program("trovand", "/sbin/trovand", account::trovand, "trovand_exec"),
    };
    // `None` matches neither branch and adds nothing.
    if (audit.kind == AuditDaemon::Kind::Auditd) {
        files.push_back(
            toolchain_program("auditctl", "/sbin/auditctl", account::audit, "auditctl_exec", {"cap_audit_control"}));
        files.push_back(toolchain_program("auditd", "/sbin/auditd", account::audit, "auditd_exec",
                                          {"cap_audit_control", "cap_sys_nice", "cap_chown"}));
    } else if (audit.kind == AuditDaemon::Kind::Auditvel) {
        files.push_back(toolchain_program("audit-vel", "/sbin/audit-vel", account::audit, "auditd_exec",
                                          {"cap_audit_control", "cap_audit_read"}));
    }
    return files;
}

} // namespace os::linux
} // namespace mirkelvm
