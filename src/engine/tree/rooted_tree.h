#pragma once

#include "support/descriptor.h"

#include <functional>
#include <string>

namespace mirkelvm {

/// The one way to write into a tree whose paths come from outside: a mounted image, an unpacked archive.
///
/// Every path is taken from the tree's root, with or without a leading "/". A path with ".." is refused, and no
/// symbolic link is ever followed; the kernel enforces both. Owners, modes and attributes are then set through the
/// descriptors handed out here.
///
/// The root is held open, so a tree must be gone before its file system is unmounted.
class RootedTree {
public:
    /// With a `scope`, paths that do not lie at or below it are refused too.
    explicit RootedTree(std::string root, std::string scope = "");

    /// Where `path` is on the host. Never write through it.
    std::string host_path(const std::string& path) const;

    /// Throws if no operation would accept `path`.
    void check(const std::string& path) const;

    /// Makes one directory that only its owner can enter. Its parent must exist, and it must not.
    support::Descriptor make_directory(const std::string& path) const;

    /// Opens a directory, after making what is missing of it with the mode that the umask allows.
    support::Descriptor ensure_directory(const std::string& path) const;

    /// Makes a file, open for reading and writing. Nothing may have its name.
    support::Descriptor create_file(const std::string& path, mode_t mode = 0600) const;

    /// Like `create_file`, in place of a file or link of that name.
    support::Descriptor replace_file(const std::string& path, mode_t mode = 0600) const;

    /// Opens a file for reading only.
    support::Descriptor open_file(const std::string& path) const;

    /// Like `replace_file`, but what has the name stays untouched unless `fill` succeeds.
    support::Descriptor replace_file_when_filled(const std::string& path,
                                                 const std::function<void(const support::Descriptor&)>& fill) const;

    /// `target` is stored as it is written.
    void make_symlink(const std::string& path, const std::string& target) const;
    void make_hard_link(const std::string& path, const std::string& existing) const;

    /// Moves a file or link in one step, in place of one that has the new name.
    void rename(const std::string& path, const std::string& new_path) const;

    /// Removes a file or link, if there is one.
    void remove(const std::string& path) const;

private:
    struct Place {
        support::Descriptor directory;
        std::string name;
    };

    Place locate(const std::string& path) const;
    Place locate_file(const std::string& path) const;

    std::string root_path_;
    std::string scope_;
    support::Descriptor root_;
};

} // namespace mirkelvm
