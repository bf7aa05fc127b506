/*
 * Runs Dir and File against an image tree in one temporary directory, with a second directory
 * playing the host. The fixture is itself the processor handed to File::copy, so each copied file
 * comes back to process_file, which checks its descriptor and digest and records path and mode.
 * The tests look at contents, exact modes and error texts, and at what must stay unchanged: the
 * host directory, and the files of an earlier stage.
 */
#include "checks.h"
#include "engine/manifest/hasher.h"
#include "engine/tree/dir.h"
#include "engine/tree/file.h"
#include "support/files.h"
#include "support/log.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <unistd.h>

namespace mirkelvm {
namespace {

using support::read_file;
using testing::HasSubstr;

/// An image tree with the directory /etc, beside a directory of the host with the file "secret".
class Tree : public testing::Test, FileProcessor {
protected:
    Tree() {
        support::make_directory(image.path() + "/etc");
        host_file("secret", "host");
    }

    // Existing content is not truncated, so a name should be written once per test, or with
    // content at least as long.
    std::string host_file(const std::string& name, std::string_view content) const {
        std::string path = host.path() + "/" + name;
        support::Descriptor::open(path, O_WRONLY | O_CREAT, 0666).write_all(content);
        return path;
    }

    void create(const std::string& path, std::uint32_t mode = 0755) const {
        // Owner and group are those of the running process, so the tests need no privilege to set
        // them.
        Dir{.path = path, .uid = getuid(), .gid = getgid(), .permissions = mode}.create(tree, {});
    }

    void copy(const std::string& source, const std::string& destination, bool is_template = false) {
        const File file{.source = {source},
                        .destination = destination,
                        .uid = getuid(),
                        .gid = getgid(),
                        .permissions = 04750,
                        .is_template = is_template};
        file.copy(tree, {this}, {});
    }

    void process_file(const File& /*file*/, const std::string& path_in_image, const Target& target) override {
        // A host that appraises files would measure the file anew when its last writable descriptor is closed.
        EXPECT_EQ(::fcntl(target.descriptor.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
        const ByteRange whole{0, static_cast<std::uint64_t>(target.descriptor.status().st_size)};
        EXPECT_EQ(target.content_digest, hash_ranges(target.descriptor, {&whole, 1}));
        // The type bits are masked off and the rest is printed in octal, as in "/etc/secret 4750".
        processed.push_back(fmt::format("{} {:o}", path_in_image, target.descriptor.status().st_mode & 07777));
    }

    support::TemporaryDirectory image;
    support::TemporaryDirectory host;
    // This is initialised from the path of the image and so must be declared after it.
    RootedTree tree{image.path()};
    std::vector<std::string> processed;
};

TEST_F(Tree, MakesOneDirectoryAtATimeWithItsExactMode) {
    // A usual umask would take write permission from group and others; the mode must come out
    // whole, with the sticky and set-group-ID bits.
    create("/etc/a", 03777);
    EXPECT_EQ(tree.ensure_directory("etc/a").status().st_mode & 07777, 03777);
    // The parent /b is missing and is not made along the way.
    expect_refusals([&](const auto& path) { create(path); },
                    {{"/etc/a", "File exists"}, {"/", "File exists"}, {"/b/c", "No such file"}});
}

TEST_F(Tree, NamesEachDirectoryOnceInTheLog) {
    support::set_log_level(support::LogLevel::Debug);
    testing::internal::CaptureStdout();
    create("/etc/a");
    const std::string log = testing::internal::GetCapturedStdout();
    // The level is shared by the whole process, so it is put back for the tests that follow.
    support::set_log_level(support::LogLevel::Warn);
    EXPECT_EQ(log, fmt::format("DEBUG mirkelvm::dir - creating directory \"{}/etc/a\"\n", image.path()));
}

TEST_F(Tree, CopiesTheFilesOfADirectory) {
    host_file(".hidden", "x");
    support::make_directory(host.path() + "/skipped");
    // The link leads to a directory, and neither it nor the directory itself is copied by the
    // pattern.
    RootedTree(host.path()).make_symlink("also-skipped", "skipped");
    copy(host.path() + "/*", "/etc");
    EXPECT_THAT(processed, testing::UnorderedElementsAre("/etc/secret 4750", "/etc/.hidden 4750"));
    EXPECT_EQ(read_file(image.path() + "/etc/secret"), "host");
}

TEST_F(Tree, ReplacesWithAPrivateFileButNeverWithATemplate) {
    copy(host_file("long", "long content"), "/etc/a");
    // The new content is shorter, so writing over the old file in place would leave its tail
    // behind.
    copy(host_file("short", "short"), "/etc/a");
    EXPECT_EQ(read_file(image.path() + "/etc/a"), "short");
    EXPECT_EQ(error_of([&] { copy(host_file("t", ""), "/etc/a", true); }),
              "Unable to write to destination file " + image.path() + "/etc/a: File exists (os error 17)");
    // The replacement starts with mode 0600 and takes over nothing of the 4750 that the old file
    // had.
    EXPECT_EQ(tree.replace_file("/etc/a").status().st_mode & 07777, 0600);
}

TEST_F(Tree, NeverWritesOutside) {
    const std::string source = host_file("source", "image");
    tree.make_symlink("/etc/out", host.path());
    // One link stands in the middle of a path and one at its end. The first must stop a copy; the
    // second may be replaced, but not followed.
    tree.make_symlink("/etc/resolv.conf", host.path() + "/secret");

    // The last row gives its length, since the string would otherwise end at the NUL: six
    // characters, the NUL and the b make 8.
    const std::initializer_list<Row> escapes{
        {"/../.." + host.path() + "/new", "must not contain '..'"},
        {"/etc/../new", "must not contain '..'"},
        {"/etc/out/new", "leads through a symbolic link"},
        {std::string("/etc/a\0b", 8), "Invalid path."},
    };
    expect_refusals([&](const auto& path) { copy(source, path); }, escapes);
    expect_refusals([&](const auto& path) { create(path); }, escapes);
    EXPECT_THAT(error_of([&] { copy(source, "/etc/resolv.conf", true); }), HasSubstr("File exists"));
    copy(source, "/etc/resolv.conf");

    EXPECT_EQ(read_file(image.path() + "/etc/resolv.conf"), "image");
    EXPECT_EQ(read_file(host.path() + "/secret"), "host");
    // The listing would show anything that had slipped out under another name.
    EXPECT_THAT(support::list_directory(host.path()), testing::UnorderedElementsAre("secret", "source"));
}

TEST_F(Tree, ExtendsAnotherStageButChangesNothingOfIt) {
    copy(host.path() + "/secret", "/etc/secret");
    create("/etc/d");
    // What the tree holds at this point belongs to the earlier stage. Files that `later` adds are
    // its own, and it may replace them.
    const RootedTree later = RootedTree::extending(image.path(), "/etc");
    const auto copy_later = [&](const std::string& source, const std::string& destination, bool is_template = false) {
        File{.source = {source},
             .destination = destination,
             .uid = getuid(),
             .gid = getgid(),
             .permissions = 0600,
             .is_template = is_template}
            .copy(later, {}, {});
    };
    copy_later(host_file("first", "first"), "/etc/d/new");
    // Another spelling of the path just written. It is accepted because that file came from
    // `later` itself.
    copy_later(host_file("second", "second"), "etc//d/./new");
    EXPECT_EQ(read_file(image.path() + "/etc/d/new"), "second");

    const std::string in_the_image = "is already in the image, and may not be replaced or changed";
    // Paths are compared by what they lead to, but the message repeats the spelling that was
    // passed in.
    expect_refusals([&](const auto& path) { copy_later(host.path() + "/second", path); },
                    {{"/etc/secret", "path '/etc/secret' " + in_the_image},
                     {"./etc//secret", "path './etc//secret' " + in_the_image},
                     {"/etc/d", "path '/etc/d' " + in_the_image},
                     {"/new", "path '/new' is outside /etc, the only directory on this disk"}});
    EXPECT_THAT(error_of([&] { copy_later(host.path() + "/second", "/etc/secret", true); }), HasSubstr(in_the_image));
    // The pattern also finds first and second, which are new to /etc. Whatever order they are
    // taken in, the copy must fail on secret.
    EXPECT_EQ(error_of([&] { copy_later(host.path() + "/*", "/etc"); }), "path '/etc/secret' " + in_the_image);
    expect_refusals([&](const auto& path) { Dir{.path = path, .permissions = 0700}.create(later, {}); },
                    {{"/etc/d", in_the_image}, {"etc/", in_the_image}, {"/", "is outside /etc"}});
    EXPECT_THAT(error_of([&] { later.remove("/etc/secret"); }), HasSubstr(in_the_image));
    EXPECT_THAT(error_of([&] { later.make_symlink("/etc/secret", "x"); }), HasSubstr(in_the_image));

    // Refusals alone do not prove that nothing was touched, so content and mode are read again
    // through the first tree.
    EXPECT_EQ(read_file(image.path() + "/etc/secret"), "host");
    EXPECT_EQ(tree.ensure_directory("/etc/d").status().st_mode & 07777, 0755);
}

TEST_F(Tree, RefusesWhatCannotBeCopied) {
    // Nobody writes to this fifo, so a plain blocking open for reading would hang the test instead
    // of failing.
    const std::string fifo = host.path() + "/fifo";
    support::check(::mkfifo(fifo.c_str(), 0600));
    const std::initializer_list<Row> sources{
        {fifo, "regular file"}, {"/dev/zero", "regular file"}, {"/", "File name is invalid"}, {"*", "No such file"}};
    expect_refusals([&](const auto& source) { copy(source, "/etc/a"); }, sources);
    expect_refusals([&](const auto& source) { copy(source, "/etc/a", true); }, sources);
    expect_refusals([&](const auto& path) { copy(host.path() + "/secret", path); },
                    {{"/etc", "Is a directory"}, {"/etc/a/", "Is a directory"}, {"", "Is a directory"}});
    // A refused copy must not leave an empty or half-written file behind.
    EXPECT_THAT(support::list_directory(image.path() + "/etc"), testing::IsEmpty());
}

TEST_F(Tree, ReportsARenderFailureInTwoLines) {
    const std::string source = host_file("t", "{{ missing }}");
    EXPECT_EQ(error_of([&] { copy(source, "/etc/a", true); }),
              "Error rendering mirkelvm template for " + source +
                  ": Failed to render 'mirkel-template'\nDetails: \"variable `missing` is not defined at line 1\"");
}

} // namespace
} // namespace mirkelvm
