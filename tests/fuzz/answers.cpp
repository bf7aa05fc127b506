// Any bytes give the console's payload or an `ApiError`, and any body with any content type gives UTF-8.

#include "api/envelope.h"
#include "core/alert.h"
#include "core/deployment.h"
#include "core/image.h"
#include "core/organization.h"
#include "core/server.h"
#include "http/charset.h"

#include <cstdlib>

namespace {

using mirkel_api::ApiError;

template <class T>
void unpack(std::string_view text) {
    try {
        mirkel_api::extract_data(document::from_json<mirkel_api::JsonResponse<T>>(text));
    } catch (const document::ReadError&) {
    } catch (const ApiError&) {
    }
}

bool is_utf8(const std::string& text) {
    try {
        document::parse_json(document::to_json(text));
    } catch (const document::ReadError&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = support::as_chars({data, size});
    unpack<std::vector<std::pair<mirkel_core::ObjectId, std::string>>>(text);
    unpack<std::vector<mirkel_core::Image>>(text);
    unpack<std::vector<mirkel_core::ImageVersion>>(text);
    unpack<std::vector<mirkel_core::Server>>(text);
    unpack<std::vector<mirkel_core::Alert>>(text);
    unpack<std::vector<mirkel_core::Deployment>>(text);
    unpack<mirkel_core::ObjectId>(text);
    unpack<bool>(text);
    try {
        document::from_json<mirkel_api::JsonResponse<mirkel_api::Nothing>>(text);
    } catch (const document::ReadError&) {
    }

    // The first line stands for the content type of an error answer, the rest for its body.
    const std::size_t line_end = std::min(text.find('\n'), text.size());
    if (!is_utf8(http::decode_text(text.substr(std::min(line_end + 1, text.size())), text.substr(0, line_end)))) {
        std::abort();
    }
    return 0;
}
