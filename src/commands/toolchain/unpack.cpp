#include "commands/toolchain/unpack.h"

#include "commands/toolchain/gzip_reader.h"
#include "support/error.h"
#include "support/files.h"
#include "support/interrupt.h"
#include "support/owned.h"
#include "support/path.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>

#include <array>
#include <exception>
#include <map>
#include <optional>
#include <span>

namespace mirkelvm {
namespace {

using support::Descriptor;
using Kind = support::PathComponent::Kind;

constexpr std::size_t block_size = std::size_t{32} << 10;
constexpr std::string_view leads_out = "the link leads out of {}";

/// Like `support::with_context`, but an interrupt stays what it is.
template <class Step, class... Args>
decltype(auto) reworded(Step&& step, std::string_view format, const Args&... args) {
    try {
        return std::forward<Step>(step)();
    } catch (const support::Interrupted&) {
        throw;
    } catch (const support::Error& cause) {
        throw support::Error(fmt::format(fmt::runtime(format), args..., cause));
    }
}

/// Hands libarchive the checked content of the gzip file, so that its own decoder, which checks nothing, stays out.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path) : gzip_(path) {
        check(archive_read_support_format_tar(archive_.get()));
        check(archive_read_open(archive_.get(), this, nullptr, &ArchiveReader::read, nullptr));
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

    /// Writes each block of data at its offset, so that the holes of a sparse entry stay holes, and then gives the
    /// file the entry's size, which a hole may end.
    void copy_content_to(const Descriptor& file, std::int64_t size) {
        const void* block = nullptr;
        std::size_t count = 0;
        la_int64_t offset = 0;
        while (check(archive_read_data_block(archive_.get(), &block, &count, &offset)) != ARCHIVE_EOF) {
            support::check(::lseek(file.get(), offset, SEEK_SET));
            support::write_all(file.get(), {static_cast<const char*>(block), count});
        }
        support::check(::ftruncate(file.get(), size));
    }

    /// The tar format ends before the file does: the trailer of the last member is still to be checked.
    void finish() {
        reworded([&] { gzip_.finish(); }, reading_failure);
    }

private:
    static constexpr std::string_view reading_failure = "failed to read the archive: {}";

    static la_ssize_t read(archive* archive, void* reader, const void** buffer) {
        auto& self = *static_cast<ArchiveReader*>(reader);
        *buffer = self.buffer_.data();
        try {
            return static_cast<la_ssize_t>(self.gzip_.read(self.buffer_));
        } catch (const support::Error&) {
            // Thrown again once libarchive returns, which may word the failure on its own, as a truncated archive.
            self.failure_ = std::current_exception();
            archive_set_error(archive, EIO, "the gzip file cannot be read");
            return ARCHIVE_FATAL;
        }
    }

    la_ssize_t check(la_ssize_t result) const {
        if (result < 0) {
            reworded(
                [&] {
                    if (failure_) {
                        std::rethrow_exception(failure_);
                    }
                    const char* reason = archive_error_string(archive_.get());
                    throw support::Error(reason != nullptr ? reason : "damaged data");
                },
                reading_failure);
        }
        return result;
    }

    GzipReader gzip_;
    std::array<char, block_size> buffer_;
    std::exception_ptr failure_;
    support::Owned<archive, archive_read_free> archive_{archive_read_new()};
};

struct Attributes {
    explicit Attributes(archive_entry* entry)
        : mode(archive_entry_perm(entry) & 0777),
          modified{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)} {}
    explicit Attributes(const struct stat& status) : mode(status.st_mode & 07777), modified(status.st_mtim) {}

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

/// Where an entry at `name` in the archive goes in the destination, or nothing if it lies outside `top`.
std::optional<std::string> place_of(const std::string& name, const std::string& top) {
    const std::string in_archive = support::join_path("/", name);
    const auto components = support::path_components(in_archive);
    if (components.size() < 2 || components[1].text != top) {
        return std::nullopt;
    }
    std::string path = "/";
    for (const auto& component : std::span(components).subspan(2)) {
        path = support::join_path(path, component.text);
    }
    return path;
}

/// Whether a link at `path` to `target` leaves the tree, as far as its text tells.
bool climbs_out(const std::string& path, const std::string& target) {
    if (target.starts_with('/')) {
        return true;
    }
    // The link's directory: the root and the link itself are no levels.
    auto depth = static_cast<std::ptrdiff_t>(support::path_components(path).size()) - 2;
    for (const auto& component : support::path_components(target)) {
        if (component.kind == Kind::Parent && --depth < 0) {
            return true;
        }
        depth += component.kind == Kind::Name ? 1 : 0;
    }
    return false;
}

class Unpacker {
public:
    Unpacker(ArchiveReader& reader, const RootedTree& tree, const std::string& top)
        : reader_(reader), tree_(tree), top_(top) {}

    void unpack(archive_entry* entry, const std::string& name, const std::string& path) {
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            // Writable while it is filled, whatever the archive says.
            support::check(::fchmod(tree_.ensure_directory(path).get(), Attributes(entry).mode | 0700));
            directories_.insert_or_assign(path, Attributes(entry));
        } else {
            unpack_leaf(entry, name, path);
        }
    }

    /// Links into the destination what `former` holds at `path` and the archive does not, at any depth and without
    /// following a link. Where the archive has an entry of the same name, a directory in both is merged, and anything
    /// else is the archive's.
    void keep(const Descriptor& former, const std::string& path) {
        const Descriptor here = tree_.ensure_directory(path);
        for (const std::string& name : former.list()) {
            support::throw_if_interrupted();
            const std::string inner = support::join_path(path, name);
            reworded([&] { keep_entry(former, here, name, inner); }, "failed to keep `{}`: {}", inner.substr(1));
        }
    }

    /// Once all is in place: a link that stays inside on its own may still lead out through another one.
    void check_links() const {
        const Descriptor root = tree_.ensure_directory("/");
        for (const auto& [path, link] : links_) {
            try {
                support::open_within(root, path, O_PATH);
            } catch (const support::SystemError& error) {
                if (error.code() == EXDEV) {
                    support::fail("failed to unpack `{}`: the link leads out of {}", link.entry, top_);
                }
                // A link that leads nowhere stays. One that could not be told from one that leads out does not.
                if (error.code() == EAGAIN) {
                    support::fail("failed to unpack `{}`: {}", link.entry, error);
                }
            }
        }
    }

    /// Last, since a directory may give itself a mode that keeps its owner out.
    void apply_directory_attributes() const {
        for (auto directory = directories_.rbegin(); directory != directories_.rend(); ++directory) {
            directory->second.apply_to(tree_.ensure_directory(directory->first));
        }
    }

private:
    /// Makes anything but a directory.
    void unpack_leaf(archive_entry* entry, const std::string& name, const std::string& path) {
        tree_.ensure_directory(support::parent_path(path).value_or("/"));
        tree_.remove(path);
        links_.erase(path);
        if (const char* existing = archive_entry_hardlink(entry)) {
            const auto target = place_of(existing, top_);
            if (!target || std::string_view(existing).starts_with('/')) {
                support::fail(leads_out, top_);
            }
            // Another name for a symbolic link is a link of its own, whose target counts from elsewhere.
            const auto symbolic = links_.find(*target);
            if (symbolic != links_.end()) {
                add_link(path, symbolic->second.target, name);
            }
            tree_.make_hard_link(path, *target);
        } else if (archive_entry_filetype(entry) == AE_IFLNK) {
            const std::string target = text_of(archive_entry_symlink(entry));
            add_link(path, target, name);
            tree_.make_symlink(path, target);
        } else if (archive_entry_filetype(entry) == AE_IFREG) {
            Descriptor file = tree_.create_file(path);
            reader_.copy_content_to(file, archive_entry_size(entry));
            Attributes(entry).apply_to(file);
            file.close();
        } else {
            support::fail("not a file, a directory or a link");
        }
    }

    void keep_entry(const Descriptor& former, const Descriptor& here, const std::string& name,
                    const std::string& path) {
        const std::optional<struct stat> kept = status_of(former, name);
        if (!kept) {
            return;
        }
        const std::optional<struct stat> unpacked = status_of(here, name);
        if (!S_ISDIR(kept->st_mode)) {
            if (!unpacked) {
                // The same file, with its mode, times and content, and nothing to copy.
                support::check(::linkat(former.get(), name.c_str(), here.get(), name.c_str(), 0));
            }
            return;
        }
        if (!unpacked) {
            tree_.make_directory(path);
            directories_.insert_or_assign(path, Attributes(*kept));
        } else if (!S_ISDIR(unpacked->st_mode)) {
            return;
        }
        keep(support::open_beneath(former, name, O_RDONLY | O_DIRECTORY), path);
    }

    /// Of the entry itself, not of what a link leads to. Nothing if there is none.
    static std::optional<struct stat> status_of(const Descriptor& directory, const std::string& name) {
        struct stat status{};
        if (::fstatat(directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return std::nullopt;
            }
            throw support::SystemError(errno);
        }
        return status;
    }

    void add_link(const std::string& path, const std::string& target, const std::string& entry) {
        if (climbs_out(path, target)) {
            support::fail(leads_out, top_);
        }
        links_.insert_or_assign(path, Link{target, entry});
    }

    struct Link {
        std::string target;
        std::string entry;
    };

    ArchiveReader& reader_;
    const RootedTree& tree_;
    const std::string& top_;
    std::map<std::string, Attributes, support::PathOrder> directories_;
    /// The symbolic links that are in place, with the entry that made each.
    std::map<std::string, Link> links_;
};

} // namespace

bool decompress_file(const std::string& archive_path, const RootedTree& destination, const std::string& top,
                     const std::optional<Descriptor>& former) {
    ArchiveReader reader(archive_path);
    Unpacker unpacker(reader, destination, top);
    bool found = false;
    while (archive_entry* entry = reader.next_entry()) {
        support::throw_if_interrupted();
        const std::string name = text_of(archive_entry_pathname(entry));
        if (const auto path = place_of(name, top)) {
            found = true;
            reworded([&] { unpacker.unpack(entry, name, *path); }, "failed to unpack `{}`: {}", name);
        }
    }
    reader.finish();
    if (found && former) {
        unpacker.keep(*former, "/");
    }
    unpacker.check_links();
    unpacker.apply_directory_attributes();
    return found;
}

} // namespace mirkelvm
