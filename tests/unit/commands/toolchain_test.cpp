/*
 * Checks that a link inside the active toolchain is followed while it stays inside and refused
 * once it leads out. The fixture builds a home directory, points HOME at it and puts a toolchain
 * behind the link `current`. The tests plant links in that toolchain and then run the code that
 * reads it: the default files, the copy into an image, the manifest and the PKI script.
 */
#include "checks.h"
#include "commands/server/deployment_identity.h"
#include "engine/manifest/kalvo.h"
#include "engine/toolchain.h"
#include "engine/tree/defaults.h"
#include "support/files.h"
#include "support/temporary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace mirkelvm {
namespace {

using support::join_path;

/// A home whose active toolchain is reached through `current`, as an install leaves it, beside a file of the host.
class Toolchain : public testing::Test {
protected:
    // `old_home` is the first member, so HOME is read before the body replaces it.
    Toolchain() : old_home(std::getenv("HOME")) {
        support::check(::setenv("HOME", home.path().c_str(), 1));
        for (const char* directory : {"/.mirkel", "/.mirkel/toolchains", "/.mirkel/toolchains/1-x86_64"}) {
            support::make_directory(home.path() + directory);
        }
        write("secret", "host");
        RootedTree(home.path() + "/.mirkel/toolchains").make_symlink("current", "1-x86_64");
        // The tree is opened here and not in the initializer list, because its directory has to
        // exist first.
        toolchain.emplace(home.path() + "/.mirkel/toolchains/1-x86_64");
        toolchain->ensure_directory("bin");
        toolchain->ensure_directory("pki");
        toolchain->create_file("bin/kernel").write_all("kernel");
    }

    ~Toolchain() override {
        if (old_home != nullptr) {
            ::setenv("HOME", old_home, 1);
        }
    }

    void write(const std::string& path, std::string_view content) const {
        support::Descriptor::open(join_path(home.path(), path), O_WRONLY | O_CREAT, 0700).write_all(content);
    }

    const char* old_home;
    support::TemporaryDirectory home;
    std::optional<RootedTree> toolchain;
    // Built from `home`, so it must stay declared after it. The expected messages name this path
    // and not the directory behind the link.
    std::string current = home.path() + "/.mirkel/toolchains/current";
};

TEST_F(Toolchain, NoLinkBelowCurrentLeadsOutOfIt) {
    toolchain->make_symlink("bin/init", "./../bin/kernel");
    toolchain->make_symlink("bin/trovand", home.path() + "/secret");
    // Four steps up from `bin` lead through 1-x86_64, toolchains and .mirkel to the home
    // directory, where `secret` lies.
    toolchain->make_symlink("bin/vdso.so", "../../../../secret");
    toolchain->make_symlink("pki/deployment_pki.sh", "/bin/true");

    const std::vector<File> files = os::linux::default_files({AuditDaemon::Kind::None});
    ASSERT_EQ(files.size(), 3);
    const auto read = [](const File& file) { return file.source.open(O_RDONLY).read_all(); };
    EXPECT_EQ(read(files[0]), "kernel");
    EXPECT_EQ(read(files[1]), "kernel");
    // Listing the files raised no error: a link is judged when its file is opened.
    EXPECT_EQ(error_of([&] { read(files[2]); }), "bin/trovand leads out of " + current);

    // What the image gets is read the same way.
    const support::TemporaryDirectory image;
    support::make_directory(image.path() + "/sbin");
    File trovand = files[2];
    // With the caller's own ids, a change of owner needs no privilege, so the refusal comes from
    // the link.
    trovand.uid = getuid();
    trovand.gid = getgid();
    EXPECT_THAT(error_of([&] { trovand.copy(RootedTree(image.path()), {}, {}); }), testing::HasSubstr("leads out"));
    // A refused source must not leave an empty or partial file in the image.
    EXPECT_THAT(support::list_directory(image.path() + "/sbin"), testing::IsEmpty());

    EXPECT_EQ(error_of([&] { KalvoManifestGenerator{get_toolchain_path()}; }),
              "IO error while generating hash: bin/vdso.so leads out of " + current);
    const std::string pki = home.path() + "/pki";
    EXPECT_EQ(error_of([&] { deployment::generate_pki(pki, ObjectId::generate(), ObjectId::generate()); }),
              "pki/deployment_pki.sh leads out of " + current);
}

TEST_F(Toolchain, RunsItsOwnScript) {
    toolchain->create_file("pki/script.sh", 0700).write_all("#!/bin/sh\ntouch \"$2/ran\"\n");
    toolchain->make_symlink("pki/deployment_pki.sh", "script.sh");
    // The script gets this directory as its second argument. Nothing here creates it, so
    // generate_pki has to do so before the script runs, or `touch` would fail.
    const std::string pki = home.path() + "/pki";
    deployment::generate_pki(pki, ObjectId::generate(), ObjectId::generate());
    EXPECT_TRUE(support::exists(pki + "/ran"));
}

} // namespace
} // namespace mirkelvm
