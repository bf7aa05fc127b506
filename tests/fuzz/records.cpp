// Any bytes give a record or an error with a position, and what is written reads back the same.

#include "core/image.h"
#include "core/organization.h"
#include "core/server.h"
#include "document/json.h"

#include <cstdlib>

namespace {

template <class T>
void read_and_write(std::string_view text) {
    std::string written;
    try {
        written = document::to_json(document::from_json<T>(text));
    } catch (const document::ReadError&) {
        return;
    }
    if (document::to_json(document::from_json<T>(written)) != written) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = support::as_chars({data, size});
    read_and_write<mirkel_core::ImageVersion>(text);
    read_and_write<mirkel_core::Organization>(text);
    read_and_write<mirkel_core::Server>(text);
    return 0;
}
