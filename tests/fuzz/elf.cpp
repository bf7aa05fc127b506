// Any bytes give an error, or ranges that can be hashed.

#include "engine/manifest/elf.h"
#include "support/error.h"

#include <sys/mman.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const support::Descriptor file(::memfd_create("elf", MFD_CLOEXEC));
    file.write_all(support::as_chars({data, size}));
    std::vector<mirkelvm::ByteRange> ranges;
    try {
        ranges = mirkelvm::executable_ranges(file);
    } catch (const support::Error&) {
        return 0;
    }
    mirkelvm::hash_ranges(file, ranges);
    return 0;
}
