#include "engine/tree/source_file.h"

namespace mirkelvm {

SourceFile SourceFile::decode(const document::Value& written) {
    if (written.kind != document::Value::Kind::String) {
        written.refuse("data did not match any variant of untagged enum SourceFile");
    }
    if (auto url = http::Url::parse(written.text)) {
        return {std::move(*url)};
    }
    return {written.text};
}

std::string SourceFile::debug() const {
    return support::debug_tuple(url() != nullptr ? "Url" : "Local", {support::quote(to_string())});
}

} // namespace mirkelvm
