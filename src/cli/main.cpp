#include "cli/parser.h"
#include "cli/shell.h"
#include "commands/login/credentials.h"
#include "commands/output.h"
#include "engine/os/privileges.h"
#include "support/descriptor.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace mirkelvm {
namespace {

using support::with_context;

constexpr support::Logger logger("mirkelvm");
constexpr std::string_view client_failure = "Unable to create HTTP client: {}";
constexpr int exit_usage = 2;

void prepare_process() {
    // A build that is interrupted unwinds and releases its disks, as a failed one does.
    support::catch_interrupts();
    // A closed pipe must not end a build while its disks are mounted.
    std::signal(SIGPIPE, SIG_IGN);
    // Inherited as ignored, it would make the exit status of every child vanish.
    std::signal(SIGCHLD, SIG_DFL);
    // A closed standard descriptor would be reused, and log lines would land in a file of the image.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) < 0) {
            support::check(::open("/dev/null", O_RDWR));
        }
    }
}

void set_up_logging(const MainArgs& args) {
    using enum support::LogLevel;
    constexpr std::array levels{Warn, Info, Debug, Trace};
    support::set_log_level(levels.at(std::min(args.verbose, levels.size() - 1)));
}

void become_invoking_user() {
    try {
        os::linux::lower_privileges();
    } catch (const support::Error& error) {
        logger.debug("Unable to lower privileges. Did you run this with sudo?");
        logger.debug("{}", error);
    }
}

std::optional<std::string> get_root_certificate(const MainArgs& args) {
    if (!args.ca_certificate) {
        return std::nullopt;
    }
    const auto unparsed = [](std::string pem) { return pem; };
    return support::parse_file(*args.ca_certificate, unparsed, "Unable to open root certificate file.: {1}",
                               "Unable to read root certificate file.: {1}");
}

http::Client get_http_client(const std::optional<std::string>& certificate) {
    return with_context([&] { return http::Client({.cookies = true, .roots = certificate}); }, client_failure);
}

/// The last words of the program, which nothing may hold up once a signal has come.
void report(int fd, std::string_view text) {
    support::write_unless_interrupted(fd, fmt::format("{}\n", text));
}

int run_one_shot(const Command& command, CliData& data) {
    with_context([&] { update_client_from_credentials_cache(data); }, client_failure);
    try {
        support::throw_if_interrupted(); // the credentials' read may have been cut short, and the run signed out
        bool quit = false;
        try_execute_command(command, data, quit);
        return EXIT_SUCCESS;
    } catch (const support::Error& error) {
        logger.error("{}", error);
        report(STDERR_FILENO, fmt::format("Error: {}", error.debug()));
        return EXIT_FAILURE;
    }
}

int run(const MainArgs& args) {
    set_up_logging(args);
    if (!args.command) {
        become_invoking_user();
    }

    const auto certificate = get_root_certificate(args);
    CliData data{
        .root_certificate = certificate,
        .base_url = fmt::format("https://{}:{}/cli", args.host, args.port),
        .client = get_http_client(certificate),
    };
    if (args.command) {
        return run_one_shot(*args.command, data);
    }
    run_shell(data);
    return EXIT_SUCCESS;
}

int run_main(int argc, char** argv) {
    try {
        prepare_process();
        return run(parse_main_args({argv + std::min(argc, 1), argv + argc}));
    } catch (const HelpRequest& help) {
        report(STDOUT_FILENO, help.what());
        return EXIT_SUCCESS;
    } catch (const UsageError& error) {
        report(STDERR_FILENO, error.what());
        return exit_usage;
    } catch (const std::exception& error) {
        report(STDERR_FILENO, error.what());
        return EXIT_FAILURE;
    }
}

} // namespace
} // namespace mirkelvm

int main(int argc, char** argv) {
    const int status = mirkelvm::run_main(argc, argv);
    // Also after a success: a signal may come once the command has made its last check for one.
    if (support::interruption() != 0) {
        support::end_by_interruption();
    }
    return status;
}
