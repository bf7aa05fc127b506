#include "support/process.h"

#include "support/descriptor.h"
#include "support/error.h"
#include "support/interrupt.h"
#include "support/owned.h"
#include "support/text.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace support {
namespace {

/// The spawn functions return their error and leave `errno` alone.
void check_spawn(int error) {
    if (error != 0) {
        throw SystemError(error);
    }
}

struct Pipe {
    Pipe() {
        std::array<int, 2> ends{};
        check(::pipe2(ends.data(), O_CLOEXEC));
        reader = Descriptor(ends[0]);
        writer = Descriptor(ends[1]);
    }

    Descriptor reader;
    Descriptor writer;
};

/// The one owner of a child process. The child leads a process group of its own, so that a Ctrl-C on the terminal
/// reaches this program alone, which decides whether the child is cut short. A child that was not waited for is ended,
/// with whatever it started.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {
        try {
            ended_ = Descriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); // no wrapper for C++ yet
        } catch (const Error&) {
            end();
            throw;
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        if (pid_ > 0) {
            end();
        }
    }

    /// Readable once the child has ended.
    int ended() const { return ended_.get(); }

    int wait() {
        const pid_t pid = std::exchange(pid_, 0);
        int status = 0;
        check(TEMP_FAILURE_RETRY(::waitpid(pid, &status, 0)));
        return status;
    }

private:
    /// Asks the group to end, and then makes it. The child is reaped last, so that until then its number names no
    /// other group.
    void end() noexcept {
        ::kill(-pid_, SIGTERM);
        pollfd ended{ended_.get(), POLLIN, 0};
        poll_until({&ended, 1}, std::chrono::steady_clock::now() + std::chrono::seconds(1));
        ::kill(-pid_, SIGKILL);
        TEMP_FAILURE_RETRY(::waitpid(std::exchange(pid_, 0), nullptr, 0)); // a signal must not leave it unreaped
    }

    pid_t pid_;
    Descriptor ended_;
};

Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::optional<std::string>& working_directory, const Descriptor& out, const Descriptor& err) {
    posix_spawn_file_actions_t actions;
    check_spawn(::posix_spawn_file_actions_init(&actions));
    const Owned<posix_spawn_file_actions_t, ::posix_spawn_file_actions_destroy> owned_actions(&actions);
    check_spawn(::posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO));
    check_spawn(::posix_spawn_file_actions_adddup2(&actions, err.get(), STDERR_FILENO));
    check_spawn(::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    if (working_directory) {
        check_spawn(::posix_spawn_file_actions_addchdir_np(&actions, c_string(*working_directory)));
    }

    // This program ignores SIGPIPE, and a child would inherit that.
    sigset_t signals_to_reset;
    sigemptyset(&signals_to_reset);
    sigaddset(&signals_to_reset, SIGPIPE);
    posix_spawnattr_t attributes;
    check_spawn(::posix_spawnattr_init(&attributes));
    const Owned<posix_spawnattr_t, ::posix_spawnattr_destroy> owned_attributes(&attributes);
    check_spawn(::posix_spawnattr_setsigdefault(&attributes, &signals_to_reset));
    check_spawn(::posix_spawnattr_setpgroup(&attributes, 0));
    check_spawn(::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));

    std::vector<char*> argv{const_cast<char*>(c_string(program))};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(c_string(arg)));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    check_spawn(::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ));
    return Child(pid);
}

/// Takes what is ready on a pipe, and retires the pipe at its end.
void collect(pollfd& pipe, std::string& text) {
    if (pipe.revents == 0) {
        return;
    }
    std::array<char, 16384> buffer;
    const std::size_t count = check(TEMP_FAILURE_RETRY(::read(pipe.fd, buffer.data(), buffer.size())));
    text.append(buffer.data(), count);
    if (count == 0) {
        pipe.fd = -1;
    }
}

} // namespace

std::string ProcessOutput::status_text() const {
    if (WIFEXITED(wait_status)) {
        return fmt::format("exit status: {}", WEXITSTATUS(wait_status));
    }
    const int signal = WTERMSIG(wait_status);
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? fmt::format("signal: {} (SIG{})", signal, name) : fmt::format("signal: {}", signal);
}

std::string ProcessOutput::to_string() const {
    return fmt::format("{}\nstdout: {}\nstderr: {}", status_text(), out, err);
}

std::string ProcessOutput::debug() const {
    return debug_record("Output", {{"status", status_text()}, {"stdout", out}, {"stderr", err}});
}

ProcessOutput run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& working_directory,
                          std::optional<std::chrono::seconds> time_limit) {
    throw_if_interrupted();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (time_limit) {
        deadline = std::chrono::steady_clock::now() + *time_limit;
    }
    Pipe out;
    Pipe err;
    Child child = spawn(program, args, working_directory, out.writer, err.writer);
    out.writer.close();
    err.writer.close();

    // Both pipes are drained together, or a child that fills one would wait for ever.
    ProcessOutput output;
    std::array<pollfd, 4> waits{
        {{out.reader.get(), POLLIN, 0}, {err.reader.get(), POLLIN, 0}, {child.ended(), POLLIN, 0}, {-1, POLLIN, 0}}};
    auto& [out_pipe, err_pipe, ended, interrupt] = waits;
    while (out_pipe.fd >= 0 || err_pipe.fd >= 0 || ended.fd >= 0) {
        interrupt.fd = interrupt_descriptor();
        const auto ready = check(poll_until(waits, deadline));
        throw_if_interrupted();
        if (ready == 0 && time_limit) {
            fail("it did not finish within {} s", time_limit->count());
        }
        collect(out_pipe, output.out);
        collect(err_pipe, output.err);
        ended.fd = ended.revents != 0 ? -1 : ended.fd;
    }
    output.wait_status = child.wait();
    return output;
}

} // namespace support
