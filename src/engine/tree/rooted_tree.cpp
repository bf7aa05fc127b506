/*
 * Creates, replaces, moves and removes entries of a directory tree, starting from an open
 * descriptor of its root. A path is checked and its parent opened as a `Place`; the system call
 * then acts on the last name relative to that descriptor. A tree from `extending` also remembers
 * the names it made: `guard` refuses an existing entry that is not among them, and `record` adds
 * one after success. `settle` joins the two for calls that report through errno.
 */
#include "engine/tree/rooted_tree.h"

#include "support/error.h"
#include "support/files.h"
#include "support/path.h"
#include "support/temporary.h"
#include "support/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace mirkelvm {
namespace {

using support::Descriptor;
using support::SystemError;
using Kind = support::PathComponent::Kind;

/// Opens a directory on the way to `path`.
Descriptor open_directory(const Descriptor& base, const std::string& relative, const std::string& path) {
    try {
        return support::open_beneath(base, relative, O_RDONLY | O_DIRECTORY);
    } catch (const SystemError& error) {
        // ELOOP stands for a link on the way and gets a message with the whole path; other errors
        // pass unchanged.
        if (error.code() == ELOOP) {
            support::fail("path '{}' leads through a symbolic link", path);
        }
        throw;
    }
}

} // namespace

void check_tree_path(const std::string& path, std::string_view scope) {
    if (support::contains(path, '\0')) {
        support::fail("Invalid path.");
    }
    for (const auto& component : support::path_components(path)) {
        if (component.kind == Kind::Parent) {
            support::fail("path '{}' must not contain '..'", path);
        }
    }
    if (!support::path_starts_with("/" + path, scope)) {
        support::fail("path '{}' is outside {}, the only directory on this disk", path, scope);
    }
}

// `root_` is opened from the member `root_path_`, because `root` has been moved from by then, so
// `root_path_` must be initialized first.
RootedTree::RootedTree(std::string root, std::string scope)
    : root_path_(std::move(root)), scope_(std::move(scope)), root_(Descriptor::open(root_path_, O_PATH | O_DIRECTORY)) {
}

RootedTree RootedTree::extending(std::string root, std::string scope) {
    RootedTree tree(std::move(root), std::move(scope));
    tree.made_ = std::make_unique<MadeNames>();
    return tree;
}

std::string RootedTree::host_path(const std::string& path) const {
    return support::join_path(root_path_, path);
}

void RootedTree::check(const std::string& path) const {
    check_tree_path(path, scope_);
}

// Splits "/etc/fstab" into the open directory "./etc" and the name "fstab". The root itself has no
// last name, so both parts become ".".
RootedTree::Place RootedTree::locate(const std::string& path) const {
    check(path);
    const std::string relative = support::join_path(".", path);
    const std::string name = support::file_name(relative).value_or(".");
    const std::string parent = name == "." ? "." : support::parent_path(relative).value_or(".");
    return {open_directory(root_, parent, path), name};
}

RootedTree::Place RootedTree::locate_file(const std::string& path) const {
    Place place = locate(path);
    // "a/" and "a/." can only name a directory.
    if (path.ends_with('/') || path.ends_with("/.")) {
        throw SystemError(EISDIR);
    }
    return place;
}

// The parent's device and inode with the name identify an entry however its path was spelled, and
// still do after the file under that name has been replaced.
RootedTree::Made RootedTree::made(const Place& place) {
    const struct stat directory = place.directory.status();
    return {directory.st_dev, directory.st_ino, place.name};
}

void RootedTree::guard(const Place& place, const std::string& path) const {
    // Links are not followed, so a dangling link counts as an entry. Without a record of made
    // names, everything passes.
    struct stat existing{};
    if (!made_ || ::fstatat(place.directory.get(), place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    const Made name = made(place);
    const std::scoped_lock lock(made_->lock);
    if (!made_->names.contains(name)) {
        support::fail("path '{}' is already in the image, and may not be replaced or changed", path);
    }
}

void RootedTree::record(const Place& place) const {
    if (made_) {
        const Made name = made(place);
        const std::scoped_lock lock(made_->lock);
        made_->names.insert(name);
    }
}

void RootedTree::settle(const Place& place, const std::string& path, int result) const {
    if (result != 0) {
        // Saved first, because the lookup in `guard` can change errno. If the tree made the
        // existing entry itself, `guard` returns and the plain EEXIST is thrown.
        const int code = errno;
        if (code == EEXIST) {
            guard(place, path);
        }
        throw SystemError(code);
    }
    record(place);
}

Descriptor RootedTree::make_directory(const std::string& path) const {
    const Place place = locate(path);
    settle(place, path, ::mkdirat(place.directory.get(), place.name.c_str(), 0700));
    return open_directory(place.directory, place.name, path);
}

Descriptor RootedTree::ensure_directory(const std::string& path) const {
    check(path);
    Descriptor directory = open_directory(root_, ".", path);
    for (const auto& component : support::path_components(path)) {
        if (component.kind == Kind::Name) {
            const std::string name(component.text);
            // An existing name is accepted, and `open_directory` then fails if it is no directory.
            // For "/a/b" this makes and opens "a", then "b" within it.
            if (::mkdirat(directory.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                throw SystemError(errno);
            }
            directory = open_directory(directory, name, path);
        }
    }
    return directory;
}

Descriptor RootedTree::create_file(const std::string& path, mode_t mode) const {
    const Place place = locate_file(path);
    try {
        // O_EXCL makes this fail on an existing entry, even a link, so old content is never opened
        // here.
        Descriptor file = support::open_beneath(place.directory, place.name, O_RDWR | O_CREAT | O_EXCL, mode);
        record(place);
        return file;
    } catch (const SystemError& error) {
        if (error.code() == EEXIST) {
            guard(place, path);
        }
        throw;
    }
}

// A new file and not the old one emptied: that would keep its mode and owner while the new content is written.
Descriptor RootedTree::replace_file(const std::string& path, mode_t mode) const {
    try {
        return create_file(path, mode);
    } catch (const SystemError& error) {
        // EEXIST arrives here only if `guard` let the entry pass, so the removal below may go
        // ahead.
        if (error.code() != EEXIST) {
            throw;
        }
    }
    remove(path);
    return create_file(path, mode);
}

Descriptor RootedTree::open_file(const std::string& path) const {
    const auto [directory, name] = locate_file(path);
    // O_NONBLOCK keeps the open from waiting for a writer if the entry is a FIFO.
    return support::open_beneath(directory, name, O_RDONLY | O_NONBLOCK);
}

Descriptor RootedTree::replace_file_when_filled(const std::string& path,
                                                const std::function<void(const Descriptor&)>& fill) const {
    const Place place = locate_file(path);
    // Guarded before `fill`, so a refused path costs no download.
    guard(place, path);
    // The temporary file gets a duplicate, since `record` still needs the directory's own
    // descriptor. If `fill` throws, `keep_as` is not reached and the old file stays.
    support::TemporaryFile staged(Descriptor(::fcntl(place.directory.get(), F_DUPFD_CLOEXEC, 0)));
    fill(staged.file());
    Descriptor file = staged.keep_as(place.name);
    record(place);
    return file;
}

void RootedTree::make_symlink(const std::string& path, const std::string& target) const {
    const Place place = locate_file(path);
    settle(place, path, ::symlinkat(support::c_string(target), place.directory.get(), place.name.c_str()));
}

void RootedTree::make_hard_link(const std::string& path, const std::string& existing) const {
    const Place from = locate_file(existing);
    const Place to = locate_file(path);
    // With no flags, a symbolic link at `existing` is linked itself and not followed.
    settle(to, path, ::linkat(from.directory.get(), from.name.c_str(), to.directory.get(), to.name.c_str(), 0));
}

void RootedTree::rename(const std::string& path, const std::string& new_path) const {
    const Place from = locate_file(path);
    const Place to = locate_file(new_path);
    // Both ends are guarded: the old name disappears, and `renameat` silently replaces a file that
    // has the new one.
    guard(from, path);
    guard(to, new_path);
    support::check(::renameat(from.directory.get(), from.name.c_str(), to.directory.get(), to.name.c_str()));
    record(to);
}

void RootedTree::exchange(const std::string& path, const std::string& other) const {
    const Place from = locate_file(path);
    const Place to = locate_file(other);
    // The two entries swap in one atomic step, and both must exist.
    support::check(
        ::renameat2(from.directory.get(), from.name.c_str(), to.directory.get(), to.name.c_str(), RENAME_EXCHANGE));
}

void RootedTree::remove(const std::string& path) const {
    const Place place = locate_file(path);
    guard(place, path);
    // An entry that is already gone counts as removed. Without AT_REMOVEDIR a directory is
    // refused.
    if (::unlinkat(place.directory.get(), place.name.c_str(), 0) != 0 && errno != ENOENT) {
        throw SystemError(errno);
    }
}

void RootedTree::remove_tree(const std::string& path) const {
    const auto [directory, name] = locate_file(path);
    support::remove_tree(directory, name);
}

} // namespace mirkelvm
