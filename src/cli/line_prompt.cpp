#include "cli/line_prompt.h"

#include "cli/keys.h"
#include "support/descriptor.h"
#include "support/error.h"
#include "support/interrupt.h"
#include "support/utf8.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <limits>

namespace mirkelvm {
namespace {

// Each style begins with a reset, because libedit cannot take two escape sequences in a row.
constexpr std::string_view normal = "\033[0m";
constexpr std::string_view bold = "\033[0;1m";
constexpr std::string_view yellow = "\033[0;33m";
constexpr std::string_view green = "\033[0;32m";
constexpr std::string_view grey = "\033[0;90m";

/// Brackets the bytes of a prompt that take no room on the screen.
constexpr char invisible = '\1';

std::string styled(std::string_view style, std::string_view text) {
    return fmt::format("{0}{1}{0}{2}", invisible, style, text);
}

std::size_t width_of(std::string_view text) {
    std::size_t width = 0;
    for (const support::Character& character : support::characters(text)) {
        width += std::max(::wcwidth(static_cast<wchar_t>(character.code)), 0);
    }
    return width;
}

std::size_t columns() {
    winsize window{};
    ::ioctl(STDERR_FILENO, TIOCGWINSZ, &window);
    return window.ws_col;
}

/// Takes a prompt and its line off the screen, from the start of the row below them.
void erase(std::string_view shown) {
    const std::size_t rows = 1 + (columns() > 0 ? width_of(shown) / columns() : 0);
    support::write_all(STDERR_FILENO, fmt::format("\033[{}A\r\033[J", rows));
}

/// After a read that gave no line, moves the cursor to the start of the row below the prompt and what was typed, so
/// that the message which follows stands on a line of its own. The editor begins a new row as soon as one is full, so
/// when the typed line ends a row, the cursor at its end is at the start of a line already.
void leave(std::string_view prompt, const LineInfo& line) {
    const std::size_t cursor = width_of(prompt) + width_of({line.buffer, line.cursor});
    const std::size_t end = width_of(prompt) + width_of({line.buffer, line.lastchar});
    const std::size_t row = columns() > 0 ? columns() : std::numeric_limits<std::size_t>::max();
    const std::size_t rows_below = end / row - cursor / row;
    const std::string down = rows_below > 0 ? fmt::format("\033[{}B", rows_below) : "";
    support::write_unless_interrupted(STDERR_FILENO, down + (end % row == 0 ? "\r" : "\n"));
}

} // namespace

LinePrompt::LinePrompt() {
    if (::isatty(STDERR_FILENO) == 0) {
        support::fail("not a terminal");
    }
    if (::isatty(STDIN_FILENO) == 0) {
        own_input_.reset(std::fopen("/dev/tty", "re"));
        if (!own_input_) {
            throw support::SystemError(errno);
        }
    }

    // The program speaks UTF-8 whatever the environment says, and sudo may have emptied that.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    editor_.reset(el_init("mirkelvm", own_input_ ? own_input_.get() : stdin, stderr, stderr));
    if (!editor_) {
        support::fail("the line editor cannot be set up");
    }
    char* (*const current_prompt)(EditLine*) = [](EditLine* editor) {
        void* prompt = nullptr;
        el_get(editor, EL_CLIENTDATA, &prompt);
        return static_cast<std::string*>(prompt)->data();
    };
    el_set(editor_.get(), EL_CLIENTDATA, &decorated_prompt_);
    el_set(editor_.get(), EL_PROMPT_ESC, current_prompt, invisible);
    el_set(editor_.get(), EL_EDITOR, "emacs");
    bind_keys(editor_.get());
    el_set(editor_.get(), EL_SIGNAL, 1); // restore the terminal before a signal ends the program
}

std::string LinePrompt::read_line(const std::string& prompt) {
    decorated_prompt_ = styled(yellow, "? ") + styled(bold, prompt + " ") + styled(grey, "›") + styled(normal, " ");
    std::string line;
    while (line.empty()) {
        support::throw_if_interrupted(); // a signal just before the prompt counts as one at it
        int count = 0;
        const char* typed = el_gets(editor_.get(), &count);
        if (typed == nullptr) {
            leave(fmt::format("? {} › ", prompt), *el_line(editor_.get()));
            support::throw_if_interrupted();
            throw count < 0 ? support::Error(support::SystemError(errno).to_string()) : support::Error("end of input");
        }
        line = typed;
        line.erase(line.find_last_not_of("\r\n") + 1);
        erase(fmt::format("? {} › {}", prompt, line));
    }
    support::write_all(STDERR_FILENO,
                       fmt::format("{}✔ {}{} {}· {}{}{}\n", green, bold, prompt, grey, green, line, normal));
    return line;
}

} // namespace mirkelvm
