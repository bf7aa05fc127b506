#include "support/files.h"

#include "support/error.h"
#include "support/owned.h"
#include "support/path.h"
#include "support/text.h"
#include "support/utf8.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

namespace support {
namespace {

// Where a path climbs with "..", the kernel gives `EAGAIN` if anything on the host was renamed or mounted meanwhile,
// since it can then no longer tell that the path stayed beneath. Another try then most often succeeds.
constexpr int tries_of_a_climb = 64;

Descriptor open_at(const Descriptor& directory, const std::string& path, int flags, mode_t mode,
                   std::uint64_t resolve) {
    const open_how how{.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC), .mode = mode, .resolve = resolve};
    for (int tries = 1;; ++tries) {
        const auto fd = static_cast<int>(::syscall(SYS_openat2, directory.get(), c_string(path), &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN || tries == tries_of_a_climb) {
            return Descriptor(fd);
        }
    }
}

} // namespace

bool exists(const std::string& path) {
    struct stat status{};
    return ::stat(c_string(path), &status) == 0;
}

bool is_directory(const std::string& path) {
    struct stat status{};
    return ::stat(c_string(path), &status) == 0 && S_ISDIR(status.st_mode);
}

bool has_entry(const std::string& path) {
    struct stat status{};
    return ::lstat(c_string(path), &status) == 0;
}

std::string read_file(const std::string& path) {
    return Descriptor::open(path, O_RDONLY).read_all();
}

std::string read_text_file(const std::string& path) {
    std::string content = read_file(path);
    if (!is_utf8(content)) {
        fail("stream did not contain valid UTF-8");
    }
    return content;
}

std::vector<std::string> list_directory(const std::string& path) {
    return Descriptor::open(path, O_PATH | O_DIRECTORY).list();
}

void make_directory(const std::string& path) {
    check(::mkdir(c_string(path), 0777));
}

std::string absolute_path(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    const Owned<char, ::free> working_directory(::get_current_dir_name());
    if (!working_directory) {
        throw SystemError(errno);
    }
    return join_path(working_directory.get(), path);
}

Descriptor open_beneath(const Descriptor& directory, const std::string& path, int flags, mode_t mode,
                        std::uint64_t restrictions) {
    return open_at(directory, path, flags, mode, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | restrictions);
}

Descriptor open_within(const Descriptor& directory, const std::string& path, int flags) {
    const int without_waiting = (flags & O_PATH) != 0 ? 0 : O_NONBLOCK; // openat2 takes nothing more with O_PATH
    return open_at(directory, join_path(".", path), flags | without_waiting, 0,
                   RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
}

Descriptor open_within(const std::string& directory, const std::string& path, int flags) {
    try {
        return open_within(Descriptor::open(directory, O_PATH | O_DIRECTORY), path, flags);
    } catch (const SystemError& error) {
        if (error.code() == EXDEV) {
            fail("{} leads out of {}", path, directory);
        }
        throw;
    }
}

void remove_tree(const Descriptor& parent, const std::string& name) {
    if (::unlinkat(parent.get(), name.c_str(), 0) == 0) {
        return;
    }
    if (errno != EISDIR) {
        throw SystemError(errno);
    }

    Descriptor directory;
    try {
        directory = open_beneath(parent, name, O_PATH | O_DIRECTORY, 0, RESOLVE_NO_XDEV);
    } catch (const SystemError& error) {
        // The kernel's word for a mount point would read "Invalid cross-device link".
        throw SystemError(error.code() == EXDEV ? EBUSY : error.code());
    }
    // A directory that its owner made read-only is still theirs to remove. Of anybody else's, that is up to them.
    ::fchmodat(parent.get(), name.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW);

    std::exception_ptr first_error;
    for (const std::string& child : directory.list()) {
        try {
            remove_tree(directory, child);
        } catch (const Error&) {
            first_error = first_error ? first_error : std::current_exception();
        }
    }
    if (first_error) {
        std::rethrow_exception(first_error);
    }
    check(::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR));
}

} // namespace support
