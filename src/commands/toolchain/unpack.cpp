#include "commands/toolchain/unpack.h"

#include "support/error.h"
#include "support/owned.h"
#include "support/path.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>

#include <array>
#include <map>

namespace mirkelvm {
namespace {

using support::Descriptor;

constexpr std::size_t block_size = std::size_t{32} << 10;

class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path) : file_(Descriptor::open(path, O_RDONLY)) {
        check(archive_read_support_filter_gzip(archive_.get()));
        check(archive_read_support_format_tar(archive_.get()));
        check(archive_read_open_fd(archive_.get(), file_.get(), block_size));
        if (archive_filter_code(archive_.get(), 0) != ARCHIVE_FILTER_GZIP) {
            support::fail("failed to read the archive: invalid gzip header");
        }
    }

    /// Null at the end.
    archive_entry* next_entry() {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(archive_.get(), &entry);
        // A warning is about a name that the locale cannot show. Its bytes are there all the same.
        if (result != ARCHIVE_WARN) {
            check(result);
        }
        return result == ARCHIVE_EOF ? nullptr : entry;
    }

    void copy_content_to(const Descriptor& file) {
        std::array<char, block_size> buffer;
        while (const std::size_t count = check(archive_read_data(archive_.get(), buffer.data(), buffer.size()))) {
            file.write_all({buffer.data(), count});
        }
    }

private:
    la_ssize_t check(la_ssize_t result) const {
        if (result < 0) {
            const char* reason = archive_error_string(archive_.get());
            support::fail("failed to read the archive: {}", reason != nullptr ? reason : "damaged data");
        }
        return result;
    }

    Descriptor file_;
    support::Owned<archive, archive_read_free> archive_{archive_read_new()};
};

struct Attributes {
    explicit Attributes(archive_entry* entry)
        : mode(archive_entry_perm(entry) & 0777), modified{archive_entry_mtime(entry),
                                                           archive_entry_mtime_nsec(entry)} {}

    void apply_to(const Descriptor& file) const {
        support::check(::fchmod(file.get(), mode));
        support::check(::futimens(file.get(), std::array{modified, modified}.data()));
    }

    mode_t mode;
    timespec modified;
};

std::string text_of(const char* text) {
    return text != nullptr ? text : "";
}

/// Makes anything but a directory.
void unpack_leaf(ArchiveReader& reader, archive_entry* entry, const std::string& path, const RootedTree& tree) {
    tree.ensure_directory(support::parent_path(path).value_or("/"));
    tree.remove(path);
    if (const char* existing = archive_entry_hardlink(entry)) {
        tree.make_hard_link(path, existing);
    } else if (archive_entry_filetype(entry) == AE_IFLNK) {
        tree.make_symlink(path, text_of(archive_entry_symlink(entry)));
    } else if (archive_entry_filetype(entry) == AE_IFREG) {
        Descriptor file = tree.create_file(path);
        reader.copy_content_to(file);
        Attributes(entry).apply_to(file);
        file.close();
    } else {
        support::fail("not a file, a directory or a link");
    }
}

} // namespace

std::set<std::string> decompress_file(const std::string& archive_path, const RootedTree& destination,
                                      const std::string& reserved) {
    ArchiveReader reader(archive_path);
    std::set<std::string> top_directories;
    std::map<std::string, Attributes, support::PathOrder> directories;

    while (archive_entry* entry = reader.next_entry()) {
        const std::string name = text_of(archive_entry_pathname(entry));
        const std::string path = support::join_path("/", name);
        const auto components = support::path_components(path);
        if (components.size() < 2 || components[1].text == reserved) {
            continue;
        }

        const bool is_directory = archive_entry_filetype(entry) == AE_IFDIR;
        const auto unpack = [&] {
            if (is_directory) {
                // Writable while it is filled, whatever the archive or an earlier install says.
                support::check(::fchmod(destination.ensure_directory(path).get(), Attributes(entry).mode | 0700));
                directories.insert_or_assign(path, Attributes(entry));
            } else {
                unpack_leaf(reader, entry, path, destination);
            }
        };
        support::with_context(unpack, "failed to unpack `{}`: {}", name);
        if (is_directory || components.size() > 2) {
            top_directories.emplace(components[1].text);
        }
    }

    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory) {
        directory->second.apply_to(destination.ensure_directory(directory->first));
    }
    return top_directories;
}

} // namespace mirkelvm
