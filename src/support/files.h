#pragma once

// Files of the host, by path. Symbolic links are followed.

#include "support/descriptor.h"
#include "support/error.h"

#include <fcntl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {

bool exists(const std::string& path);
bool is_directory(const std::string& path);

/// Whether an entry of that name exists, whatever it is: a link is not followed, so one that leads nowhere counts.
bool has_entry(const std::string& path);

std::string read_file(const std::string& path);

/// Like `read_file`, but the content must be UTF-8.
std::string read_text_file(const std::string& path);

/// Gives the content of a file to `parse`. A failure to open the file is reworded by `open_failure`, and any later one
/// by `parse_failure`; in both, the first argument is the path and the second the fault.
auto parse_file(const std::string& path, auto parse, std::string_view open_failure, std::string_view parse_failure) {
    const Descriptor file = with_context([&] { return Descriptor::open(path, O_RDONLY); }, open_failure, path);
    return with_context([&] { return parse(file.read_all()); }, parse_failure, path);
}

std::vector<std::string> list_directory(const std::string& path);

/// Makes one directory, with the mode that the umask allows.
void make_directory(const std::string& path);

/// `path` in a form that holds also in another working directory.
std::string absolute_path(const std::string& path);

/// Opens `path` below `directory`. The kernel refuses to leave the directory or to follow a symbolic link;
/// `restrictions` are further `RESOLVE_*` flags of openat2(2).
Descriptor open_beneath(const Descriptor& directory, const std::string& path, int flags, mode_t mode = 0,
                        std::uint64_t restrictions = 0);

/// Opens `path` below `directory`, following links as long as they stay there, and without waiting, as
/// `Descriptor::open` does. The kernel refuses a link that leads out, absolute or through "..", with `EXDEV`.
Descriptor open_within(const Descriptor& directory, const std::string& path, int flags);

/// Like that, below a directory that is found as the host finds it. A link that leads out of it is refused in words.
Descriptor open_within(const std::string& directory, const std::string& path, int flags);

/// Removes `name` in `directory`, with all it holds if it is a directory. A link is removed, never followed, and a file
/// system mounted there is never entered: that is an error, reported after everything else has been removed.
void remove_tree(const Descriptor& directory, const std::string& name);

} // namespace support
