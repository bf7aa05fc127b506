#include "checks.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <unistd.h>

namespace support {
namespace {

TEST(Process, DrainsBothOutputsTogether) {
    const auto output = run_process("sh", {"-c", "head -c 300000 /dev/zero >&2; head -c 200000 /dev/zero; cat"});
    EXPECT_TRUE(output.succeeded());
    EXPECT_EQ(output.out.size(), 200000);
    EXPECT_EQ(output.err.size(), 300000);
}

TEST(Process, PassesArgumentsAsTheyAre) {
    EXPECT_EQ(run_process("printf", {"[%s]", "a b", "$HOME;*", ""}).out, "[a b][$HOME;*][]");
    EXPECT_EQ(run_process("pwd", {}, "/proc").out, "/proc\n");
    EXPECT_THAT(error_of([] { run_process("echo", {std::string("a\0b", 3)}); }), testing::HasSubstr("NUL byte"));
}

TEST(Process, ReportsHowItEnded) {
    EXPECT_EQ(run_process("sh", {"-c", "exit 3"}).status_text(), "exit status: 3");
    EXPECT_EQ(run_process("sh", {"-c", "kill -9 $$"}).status_text(), "signal: 9 (SIGKILL)");
    EXPECT_EQ(error_of([] { run_process("no-such-program", {}); }), "No such file or directory (os error 2)");
}

TEST(Process, EndsAProgramThatOutlivesItsTimeLimit) {
    using namespace std::chrono_literals;
    EXPECT_EQ(run_process("sh", {"-c", "sleep 0.2; echo finished"}, std::nullopt, 1s).out, "finished\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([] { run_process("sleep", {"30"}, std::nullopt, 1s); }), "it did not finish within 1 s");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(TemporaryDirectory, IsPrivateAndRemovedWithoutFollowingLinks) {
    const TemporaryDirectory other;
    make_directory(other.path() + "/precious");
    std::string path;
    {
        const TemporaryDirectory directory;
        path = directory.path();
        EXPECT_EQ(Descriptor::open(path, O_PATH).status().st_mode & 07777, 0700);
        make_directory(path + "/sub");
        Descriptor::open(path + "/sub/file", O_CREAT | O_WRONLY, 0600);
        check(::symlink(other.path().c_str(), (path + "/sub/link").c_str()));
    }
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(exists(other.path() + "/precious"));
}

TEST(TemporaryFile, StaysOnlyIfItIsKept) {
    const TemporaryDirectory directory;
    TemporaryFile(directory.path()).file().write_all("dropped");
    TemporaryFile(directory.path()).keep_as("kept");
    EXPECT_THAT(list_directory(directory.path()), testing::ElementsAre("kept"));
}

} // namespace
} // namespace support
