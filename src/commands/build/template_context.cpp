#include "commands/build/template_context.h"

#include "document/json.h"
#include "support/descriptor.h"

#include <fcntl.h>

namespace mirkelvm {

templating::Context get_template_context(const std::optional<std::string>& path) {
    if (!path) {
        return {};
    }
    const auto file = support::with_context([&] { return support::Descriptor::open(*path, O_RDONLY); },
                                            "Failed to open file '{}': {}", *path);
    const auto variables = templating::Value::from_document(support::with_context(
        [&] { return document::parse_json(file.read_all()); }, "Failed to parse JSON from file '{}': {}", *path));
    if (variables.object() == nullptr) {
        support::fail("Unable to parse variables JSON file '{}': {}", *path,
                      "Creating a Context from a Value/Serialize requires it being a JSON object");
    }
    return *variables.object();
}

} // namespace mirkelvm
