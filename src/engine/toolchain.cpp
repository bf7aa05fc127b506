#include "engine/toolchain.h"

#include "support/environment.h"
#include "support/path.h"

namespace mirkelvm {

std::string get_toolchain_path() {
    return support::join_path(support::require_variable("HOME"), ".mirkel/toolchains/current");
}

std::string get_pki_script() {
    return support::join_path(get_toolchain_path(), "pki/deployment_pki.sh");
}

std::string get_vdso(const std::string& toolchain) {
    return support::join_path(toolchain, "bin/vdso.so");
}

} // namespace mirkelvm
