#pragma once

#include <histedit.h>

namespace mirkelvm {

/// Binds what the editor leaves unbound: a Tab is typed into the line, since nothing completes, and a key that sends
/// an escape sequence does its usual editing or nothing. Unbound, the rest of its sequence would land in the line.
void bind_keys(EditLine* editor);

} // namespace mirkelvm
