#pragma once

#include "template/token_stream.h"
#include "template/tree.h"

namespace templating {

// Both throw `TemplateError`.
Block parse_template(std::string_view source);
Expression parse_expression(TokenStream& tokens);

} // namespace templating
