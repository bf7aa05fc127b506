#pragma once

#include "core/ima/approval.h"
#include "engine/tree/processor.h"

namespace mirkelvm {

/// Enters the digest of every file outside the EFI system partition in a list, and writes it to the file's
/// `security.ima` attribute, against which the kernel appraises the file.
class ImaManifestGenerator final : public FileProcessor {
public:
    mirkel_core::ImaApprovalList approval_list;

    void process_file(const File& file, const std::string& path_in_image, const Target& target) override;

    /// Approves the first entry of the kernel's measurement list as it is on a machine without a TPM.
    /// Throws `ImaError`.
    void add_boot_aggregate_for_no_tpm();
};

} // namespace mirkelvm
