// Any bytes give a build configuration or an error with a position.

#include "engine/config/config.h"
#include "document/yaml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        document::from_yaml<mirkelvm::Config>(support::as_chars({data, size})).get_disk({"debug"});
    } catch (const document::ReadError&) {
        // A refusal is a sound outcome.
    }
    return 0;
}
