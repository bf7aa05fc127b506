#include "engine/os/attributes.h"

#include "engine/os/log.h"
#include "support/error.h"
#include "support/text.h"

#include <linux/capability.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <bit>

namespace mirkelvm::os::linux {

void set_owner(const Target& target, std::uint32_t uid, std::uint32_t gid) {
    support::check(::fchown(target.descriptor.get(), uid, gid));
}

void set_mode(const Target& target, std::uint32_t mode) {
    support::check(::fchmod(target.descriptor.get(), mode));
}

void set_extattr(const Target& target, const std::string& name, support::ByteView value) {
    logger.debug("Setting extended attribute {} on file {}.", name, target.path);
    if (support::contains(name, '\0')) {
        support::fail("Invalid namespace.");
    }
    logger.debug("Calling setxattr.");
    if (const int result = ::fsetxattr(target.descriptor.get(), name.c_str(), value.data(), value.size(), 0);
        result != 0) {
        const int code = errno;
        logger.warn("setxattr returned {}.", result);
        throw support::SystemError(code);
    }
}

void add_capabilities(const Target& target, const std::vector<Capability>& capabilities) {
    static_assert(std::endian::native == std::endian::little, "the attribute is little-endian");

    vfs_cap_data sets{.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE, .data = {}};
    for (const auto [number] : capabilities) {
        sets.data[CAP_TO_INDEX(number)].permitted |= 1U << number % 32;
    }
    set_extattr(target, "security.capability", std::bit_cast<std::array<std::uint8_t, XATTR_CAPS_SZ_2>>(sets));
}

} // namespace mirkelvm::os::linux
