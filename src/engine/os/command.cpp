#include "engine/os/command.h"

#include "support/interrupt.h"
#include "support/log.h"
#include "support/text.h"
#include "support/utf8.h"

namespace mirkelvm {

std::string run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::optional<FailureNames>& names, std::optional<std::chrono::seconds> time_limit) {
    support::ProcessOutput output;
    try {
        output = support::run_process(program, args, std::nullopt, time_limit);
    } catch (const support::Interrupted&) {
        throw;
    } catch (const support::Error& error) {
        throw CommandError(CommandError::ExecutionError, names ? names->cannot_run : program, error);
    }
    if (!output.succeeded()) {
        throw CommandError(CommandError::ExitStatus, names ? names->unsuccessful : program, output);
    }
    return std::string(support::trim(support::utf8_lossy(output.out)));
}

std::string execute(const std::string& program, const std::vector<std::string>& args) {
    std::string line = support::quote(program);
    for (const std::string& arg : args) {
        line.append(" ").append(support::quote(arg));
    }
    support::Logger("mirkelvm::command").debug("executing command: {}", line);
    return run_program(program, args);
}

std::string path_argument(const std::string& path) {
    const bool misleading = path.starts_with('-') || (!path.starts_with('/') && support::contains(path, ':'));
    return misleading ? "./" + path : path;
}

} // namespace mirkelvm
