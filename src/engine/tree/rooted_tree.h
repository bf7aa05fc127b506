#pragma once

#include "support/descriptor.h"

#include <sys/types.h>

#include <compare>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace mirkelvm {

/// Throws if a tree would refuse `path` by its text alone. A `scope` refuses paths that do not lie at or below it.
void check_tree_path(const std::string& path, std::string_view scope = "");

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

    /// A tree that holds what an earlier stage of a build has made and measured. Entries may be added within `scope`,
    /// but nothing that this tree did not make may be replaced, removed or changed.
    static RootedTree extending(std::string root, std::string scope);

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

    /// Swaps two entries of any kind in one step.
    void exchange(const std::string& path, const std::string& other) const;

    /// Removes a file or link, if there is one.
    void remove(const std::string& path) const;

    /// Removes a file, a link or a directory with all it holds.
    void remove_tree(const std::string& path) const;

private:
    struct Place {
        support::Descriptor directory;
        std::string name;
    };

    /// A name that this tree has made, by its directory and not by a path, which can be spelt in many ways.
    struct Made {
        dev_t device;
        ino_t directory;
        std::string name;

        auto operator<=>(const Made&) const = default;
    };

    Place locate(const std::string& path) const;
    Place locate_file(const std::string& path) const;

    static Made made(const Place& place);
    /// An extending tree refuses to touch what has the place's name unless it made it.
    void guard(const Place& place, const std::string& path) const;
    /// An extending tree remembers that it made what now has the place's name.
    void record(const Place& place) const;
    /// Takes the result of a call that makes something at `place`, which fails if something has its name.
    void settle(const Place& place, const std::string& path, int result) const;

    std::string root_path_;
    std::string scope_;
    support::Descriptor root_;
    /// What an extending tree has made; other trees have none. Files of one directory are written side by side.
    struct MadeNames {
        std::mutex lock;
        std::set<Made> names;
    };
    std::unique_ptr<MadeNames> made_;
};

} // namespace mirkelvm
