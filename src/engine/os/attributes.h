#pragma once

#include "core/sha256.h"
#include "engine/os/capability.h"
#include "support/descriptor.h"

#include <string>
#include <vector>

namespace mirkelvm {

/// An open file or directory of the image. A file's descriptor is not writable: the kernel of a host that appraises
/// files would measure a file anew when its last writable descriptor is closed, and replace its `security.ima`.
struct Target {
    support::Descriptor descriptor;
    /// Where it is on the host, for messages only.
    std::string path;
    /// Of a file: the SHA-256 of its content, taken as it was written.
    mirkel_core::Sha256Digest content_digest{};
};

namespace os::linux {

void set_owner(const Target& target, std::uint32_t uid, std::uint32_t gid);
void set_mode(const Target& target, std::uint32_t mode);

/// Creates or replaces an extended attribute.
void set_extattr(const Target& target, const std::string& name, support::ByteView value);

/// Makes exactly these capabilities permitted and effective when the file is run.
void add_capabilities(const Target& target, const std::vector<Capability>& capabilities);

} // namespace os::linux
} // namespace mirkelvm
