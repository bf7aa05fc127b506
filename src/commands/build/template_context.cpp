#include "commands/build/template_context.h"

#include "document/json.h"
#include "support/files.h"

namespace mirkelvm {

templating::Context get_template_context(const std::optional<std::string>& path) {
    if (!path) {
        return {};
    }
    const auto variables = templating::Value::from_document(support::parse_file(
        *path, document::parse_json, "Failed to open file '{}': {}", "Failed to parse JSON from file '{}': {}"));
    if (variables.object() == nullptr) {
        support::fail("Unable to parse variables JSON file '{}': {}", *path,
                      "Creating a Context from a Value/Serialize requires it being a JSON object");
    }
    return *variables.object();
}

} // namespace mirkelvm
