#pragma once

#include "support/owned.h"

#include <histedit.h>

#include <cstdio>
#include <string>

namespace mirkelvm {

/// Reads lines, with the usual editing keys, at a coloured prompt on the terminal of standard error.
class LinePrompt {
public:
    /// Throws if there is no terminal.
    LinePrompt();
    LinePrompt(const LinePrompt&) = delete;
    LinePrompt& operator=(const LinePrompt&) = delete;

    /// A line that is not empty. Throws at the end of input.
    std::string read_line(const std::string& prompt);

private:
    /// The terminal, when standard input is something else.
    support::Owned<std::FILE, std::fclose> own_input_;
    support::Owned<EditLine, el_end> editor_;
    std::string decorated_prompt_;
};

} // namespace mirkelvm
