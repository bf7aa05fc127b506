#include "engine/manifest/kalvo.h"

#include "engine/manifest/elf.h"
#include "engine/manifest/hash_error.h"
#include "engine/toolchain.h"
#include "engine/tree/file.h"
#include "support/log.h"

namespace mirkelvm {

using namespace mirkel_core;

bool kalvo_is_executable(const File& file) {
    return (file.permissions & 0111) != 0 && file.destination != "/boot/efi/bzImage" &&
           file.destination != "/boot/efi/EFI/BOOT/BOOTX64.efi";
}

KalvoManifestGenerator::KalvoManifestGenerator(const std::string& toolchain_path) {
    try {
        vdso = support::to_bytes(get_vdso(toolchain_path).open_regular().read_all());
    } catch (const support::Error& error) {
        throw HashError(HashError::Io, error);
    }
}

void KalvoManifestGenerator::process_file(const File& file, const std::string& path_in_image, const Target& target) {
    support::Logger("mirkelvm::manifest::kalvo").debug("Processing file: {}", support::quote(target.path));
    if (!kalvo_is_executable(file)) {
        approval_list.remove_file(path_in_image); // the program that an earlier entry put here is gone
        return;
    }
    const Sha256Digest digest = hash_ranges(target.descriptor, executable_ranges(target.descriptor));
    try {
        approval_list.add_file_hash({ObjectType::Kind::Path, path_in_image}, digest);
    } catch (const KalvoError& error) {
        throw HashError(HashError::Kalvo, error);
    }
}

KalvoImageVersionData KalvoManifestGenerator::into_version_data() && {
    return {Vdso{Vdso::Bytes{std::move(vdso)}}, std::move(approval_list)};
}

} // namespace mirkelvm
