#pragma once

#include "template/template.h"

#include <optional>
#include <string>

namespace mirkelvm {

/// The members of the JSON object in the file of `--vars`. Without a file, there are no variables.
templating::Context get_template_context(const std::optional<std::string>& path);

} // namespace mirkelvm
