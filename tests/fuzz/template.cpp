// Any bytes give an output or an error that names a line.

#include "template/template.h"
#include "document/json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto variables = templating::Value::from_document(document::parse_json(
        R"({"s": "t\u00e9xt", "n": -7, "f": 0.5, "l": [1, "a", [true]], "o": {"a": null, "b": 2}})"));
    try {
        templating::Template(support::as_chars({data, size})).render(*variables.object(), [](std::string_view) {});
    } catch (const support::Error& error) {
        if (error.to_string().find(" at line ") == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
