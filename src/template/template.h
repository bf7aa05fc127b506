#pragma once

#include "support/bytes.h"
#include "template/tree.h"

#include <string_view>

namespace templating {

/// The variables that templates are rendered with.
using Context = Object;

/// A text with a part of Jinja's syntax; docs/manual.md says which. It reaches nothing but its context, and escapes
/// nothing. The errors of both operations name the line.
class Template {
public:
    explicit Template(std::string_view source);

    void render(const Context& context, const support::Sink& sink) const;

private:
    Block body_;
};

} // namespace templating
