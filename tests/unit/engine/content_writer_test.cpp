/*
 * Writes the same content through ContentWriter in two ways, by copy_from and by write in pieces,
 * and compares the digest from finish with one computed from the file afterwards. The fixture
 * makes the files in a directory of its own. A second test checks that a failed write comes out as
 * an error.
 */
#include "checks.h"
#include "engine/tree/content_writer.h"
#include "support/files.h"
#include "support/temporary.h"

#include <fcntl.h>

namespace mirkelvm {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

/// A new file, and the digest of what it holds as read back.
class Written : public testing::Test {
protected:
    // The offset goes back to the start, so that a copy reads the content just written. An
    // existing file is not truncated: the loops below reuse names and must therefore go up in
    // size, or old bytes would remain at the end.
    support::Descriptor create(const std::string& name, std::string_view content = "", int flags = O_RDWR) const {
        support::Descriptor file = support::Descriptor::open(directory.path() + "/" + name, O_CREAT | flags, 0600);
        support::write_all(file.get(), content);
        ::lseek(file.get(), 0, SEEK_SET);
        return file;
    }

    static std::string digest_of(const support::Descriptor& file) {
        const ByteRange whole{0, static_cast<std::uint64_t>(file.status().st_size)};
        return hash_ranges(file, {&whole, 1}).to_string();
    }

    support::TemporaryDirectory directory;
};

// Around the size of one buffer, and beyond all of them and the first step of writeback, so that buffers are reused.
TEST_F(Written, HashesExactlyWhatLiesInTheFile) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, mib - 1, mib, mib + 1, 9 * mib + 4097}) {
        std::string content(size, '\0');
        for (std::size_t index = 0; index < size; ++index) {
            // Index times 7 alone repeats every 256 bytes. The second term shifts the pattern by
            // one every 4099 bytes, so that buffers written in the wrong order would change the
            // digest.
            content[index] = static_cast<char>(index * 7 + index / 4099);
        }
        const support::Descriptor source = create("source", content);
        const support::Descriptor copied = create("copied");
        const support::Descriptor pieced = create("pieced");

        ContentWriter copying(copied);
        copying.copy_from(source);
        const std::string copied_digest = copying.finish().to_string();
        ContentWriter piecing(pieced);
        // The step does not divide a MiB, so pieces straddle its boundaries; substr shortens the
        // last one.
        for (std::size_t offset = 0; offset < size; offset += 100'003) {
            piecing.write(std::string_view(content).substr(offset, 100'003));
        }
        const std::string pieced_digest = piecing.finish().to_string();

        EXPECT_TRUE(support::read_file(directory.path() + "/copied") == content) << size;
        EXPECT_EQ(copied_digest, digest_of(copied)) << size;
        EXPECT_EQ(pieced_digest, copied_digest) << size;
    }
    EXPECT_EQ(ContentWriter(create("empty")).finish().to_string(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(Written, ReportsAFailedWriteWhateverTheSize) {
    for (const std::size_t size : {std::size_t{10}, 3 * mib, 12 * mib}) {
        const support::Descriptor source = create("source", std::string(size, 'x'));
        const support::Descriptor read_only = create("read-only", "", O_RDONLY);
        // Copying and finishing stand in one lambda, as the error may surface in either.
        EXPECT_THAT(error_of([&] {
                        ContentWriter writer(read_only);
                        writer.copy_from(source);
                        writer.finish();
                    }),
                    testing::HasSubstr("Bad file descriptor"))
            << size;
    }
}

} // namespace
} // namespace mirkelvm
