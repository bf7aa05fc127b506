#pragma once

#include "core/kalvo/version.h"
#include "engine/tree/processor.h"

namespace mirkelvm {

/// Whether the entry's mode has an execute bit. The kernel, which is no ELF file, is excepted by its destination.
bool kalvo_is_executable(const File& file);

/// Enters the digest of the executable segments of every executable in a list. One that is not ELF is an error.
class KalvoManifestGenerator final : public FileProcessor {
public:
    /// Reads the toolchain's vDSO. Throws `HashError`.
    explicit KalvoManifestGenerator(const std::string& toolchain_path);

    mirkel_core::KalvoApprovalList approval_list;
    support::Bytes vdso;

    void process_file(const File& file, const std::string& path_in_image, const Target& target) override;

    mirkel_core::KalvoImageVersionData into_version_data() &&;
};

} // namespace mirkelvm
