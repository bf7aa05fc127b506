/*
 * Covers the disk code as far as it goes without a real device: running commands, quoting paths
 * for them, searching for a free NBD in a made-up sysfs directory, telling partitions by name, and
 * the refusals that come before a disk or an image is touched. Results and errors are compared as
 * text.
 */
#include "checks.h"
#include "engine/disk/disk.h"
#include "engine/os/block_device.h"
#include "engine/os/partitioning.h"
#include "engine/tree/rooted_tree.h"
#include "support/temporary.h"

namespace mirkelvm {
namespace {

using namespace os::linux;

TEST(Command, GivesTrimmedOutputOrAllOfAFailure) {
    // On success the output loses its outer whitespace, a byte that is not UTF-8 becomes U+FFFD,
    // and stderr is left out. On failure both streams are given as they came.
    expect_outcomes([](const std::string& script) { return execute("sh", {"-c", script}); },
                    {
                        {R"(printf '  /dev/\377\n'; echo noise >&2)", "/dev/\uFFFD"},
                        {"printf a; echo b >&2; exit 1",
                         "command exit status not success for sh: exit status: 1\nstdout: a\nstderr: b\n"},
                    });
    EXPECT_EQ(error_of([] { execute("absent", {}); }),
              "error executing command absent: No such file or directory (os error 2)");
}

TEST(Command, PathsCannotBeMistakenForOptionsOrProtocols) {
    // A leading dash, or a colon in a relative path, brings the prefix `./`. An absolute path
    // needs none, nor does a dash further on.
    expect_outcomes(path_argument, {{"-x", "./-x"}, {"nbd:a", "./nbd:a"}, {"/a:b", "/a:b"}, {"a-b", "a-b"}});
}

TEST(Nbd, TakesTheFirstFreeOfEight) {
    const support::TemporaryDirectory sysfs;
    const RootedTree tree(sysfs.path());
    const auto set_size = [&](int number, std::string_view size) {
        tree.ensure_directory(fmt::format("nbd{}", number));
        tree.replace_file(fmt::format("nbd{}/size", number)).write_all(size);
    };
    const auto search = [&] { return find_free_nbd(sysfs.path()); };

    EXPECT_EQ(error_of(search), "error executing command Error encountered while searching for free NBD.: "
                                "No such file or directory (os error 2)");
    // The devices 0 to 7 have a size and count as taken. Number 8 is free, yet the search must
    // fail, since it ends after eight.
    for (int number = 0; number <= 8; ++number) {
        set_size(number, number < 8 ? "2048\n" : "0\n");
    }
    EXPECT_EQ(error_of(search), "error executing command No free NBD found.: No free NBD found.");
    // Number 5 is freed first, but the lowest free number wins.
    set_size(5, "0\n");
    set_size(3, "0\n");
    EXPECT_EQ(search(), "/dev/nbd3");
}

TEST(DiskImage, TakesThePlaceOfNothingButAFileOrALink) {
    const support::TemporaryDirectory directory;
    expect_outcomes(
        [](const std::string& path) {
            create_disk_image(path, 1);
            return accepted;
        },
        {{"/dev/null", "unable to create the image file /dev/null: /dev/null is neither a file nor a link"},
         {directory.path(),
          fmt::format("unable to create the image file {0}: {0} is neither a file nor a link", directory.path())},
         {"/", "unable to create the image file /: not a valid path for a file: /"}});
}

TEST(Partitioning, KnowsAPartitionFromAnotherDisk) {
    // The number follows a disk name directly if that ends in a letter, and after a `p` if it ends
    // in a digit. So nbd10 is a disk of its own and not a partition of nbd1.
    EXPECT_TRUE(is_partition_name("sda12", "sda"));
    EXPECT_TRUE(is_partition_name("nbd1p2", "nbd1"));
    for (const auto& [name, disk] :
         {std::pair{"sdaa", "sda"}, {"sdaa1", "sda"}, {"sdap1", "sda"}, {"nbd10", "nbd1"}, {"nbd1p", "nbd1"}}) {
        EXPECT_FALSE(is_partition_name(name, disk)) << name;
    }
}

TEST(Partition, RefusesBeforeAnythingIsRun) {
    Partition partition("data", "/", PartitionType::FreeBsdUfs);
    EXPECT_EQ(error_of([&] { partition.mount("/nowhere"); }), "partition has not set device name");
    // With a device set, mount gets past its first check and fails on the type.
    partition.device = "/nowhere";
    EXPECT_EQ(error_of([&] { partition.mount("/nowhere"); }),
              "partition type is not supported on this platform: freebsd-ufs");
    EXPECT_EQ(error_of([&] { partition.format(); }), "partition type freebsd-ufs is not supported");
    EXPECT_EQ(error_of([] { Disk::from_disk_device({"/", {}, true}); }), "Not a valid device path: /");
}

} // namespace
} // namespace mirkelvm
