// Any bytes give a stored sign-in or an error with a position, and what is written reads back the same.

#include "commands/login/credentials.h"
#include "document/json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<mirkelvm::CredentialsCache> stored;
    try {
        stored = document::from_json<std::optional<mirkelvm::CredentialsCache>>(support::as_chars({data, size}));
    } catch (const document::ReadError&) {
        return 0;
    }
    if (!stored) {
        return 0;
    }
    stored->user.to_subject();
    const std::string written = document::to_json(*stored);
    if (document::to_json(document::from_json<mirkelvm::CredentialsCache>(written)) != written) {
        std::abort();
    }
    return 0;
}
