#pragma once

#include "support/error.h"

namespace templating {

/// A fault in a template, found while it is parsed or rendered: "division by zero at line 3".
class TemplateError : public support::Error {
public:
    TemplateError(std::string_view cause, std::size_t line) : Error(fmt::format("{} at line {}", cause, line)) {}
};

} // namespace templating
