/*
 * Derives the toolchain's directory from `HOME` anew on every call, and names a script and a
 * shared object as sources within that directory.
 */
#include "engine/toolchain.h"

#include "support/environment.h"
#include "support/path.h"

namespace mirkelvm {

std::string get_toolchain_path() {
    return support::join_path(support::require_variable("HOME"), ".mirkel/toolchains/current");
}

SourceFile get_pki_script() {
    return SourceFile::within(get_toolchain_path(), "pki/deployment_pki.sh");
}

SourceFile get_vdso(const std::string& toolchain) {
    return SourceFile::within(toolchain, "bin/vdso.so");
}

} // namespace mirkelvm
