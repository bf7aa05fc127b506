#include "engine/os/privileges.h"

#include "engine/os/log.h"
#include "support/environment.h"
#include "support/error.h"
#include "support/text.h"

#include <unistd.h>

namespace mirkelvm::os::linux {
namespace {

uid_t invoking_user() {
    const std::string number = support::require_variable("SUDO_UID");
    try {
        return support::parse_decimal<uid_t>(number);
    } catch (const support::Error&) {
        logger.warn("Unable to parse SUDO_UID environment variable to u32.");
        throw;
    }
}

void set_effective_user(uid_t user, std::string_view warning) {
    if (::seteuid(user) != 0) {
        const int code = errno;
        logger.warn("{}", warning);
        throw support::SystemError(code);
    }
}

} // namespace

Owner invoking_owner() {
    if (!support::find_variable("SUDO_UID")) {
        return {::geteuid(), ::getegid()};
    }
    const auto group = support::find_variable("SUDO_GID");
    return {invoking_user(), group ? support::parse_decimal<gid_t>(*group) : ::getegid()};
}

void lower_privileges() {
    logger.info("Lowering privileges back to user level.");
    set_effective_user(invoking_user(), "Lowering privileges failed.");
}

void elevate_privileges() {
    logger.info("Elevating privileges to root.");
    set_effective_user(0, "Elevating privileges failed.");
}

} // namespace mirkelvm::os::linux
