#include "cli/shell.h"

#include "cli/line_prompt.h"
#include "cli/parser.h"
#include "cli/words.h"
#include "commands/output.h"
#include "commands/settings.h"
#include "support/interrupt.h"
#include "support/log.h"

#include <csignal>

namespace mirkelvm {

void run_shell(CliData& data) {
    constexpr support::Logger logger("mirkelvm");
    constexpr std::string_view unreadable = "unable to read command from command line: {}";

    data.interactive = true;
    print_line(fmt::format("MirkelVM version {}", settings::version));
    print_line("Type 'help' for a list of commands.");

    LinePrompt prompt = support::with_context([] { return LinePrompt(); }, unreadable);
    for (bool quit = false; !quit;) {
        const std::string line = support::with_context([&] { return prompt.read_line(get_prompt(data)); }, unreadable);
        try {
            try_execute_command(parse_shell_line(split_words(line)), data, quit);
        } catch (const support::Error& error) {
            logger.error("{}", error);
        }
        // Ctrl-C ends the command alone; a request to terminate, or the terminal's hang-up, ends the shell too.
        if (support::interruption() != SIGINT) {
            support::throw_if_interrupted();
        }
        support::clear_interrupt();
    }
}

} // namespace mirkelvm
