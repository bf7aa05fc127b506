/*
 * Creates temporary directories and files under random names and removes them when their owners
 * are destroyed. A directory can also be removed early through remove(), where failures reach the
 * caller, while the destructor just logs them. A file escapes removal through keep_as, which
 * clears the name that the destructor looks at.
 */
#include "support/temporary.h"

#include "support/encoding.h"
#include "support/environment.h"
#include "support/error.h"
#include "support/files.h"
#include "support/log.h"
#include "support/path.h"
#include "support/random.h"
#include "support/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace support {
namespace {

constexpr Logger logger("mirkelvm");

} // namespace

std::string temporary_location() {
    return absolute_path(find_variable("TMPDIR").value_or("/tmp"));
}

std::string unique_name() {
    return ".mirkelvm-" + encode_hex(random_bytes(8));
}

TemporaryDirectory::TemporaryDirectory(const std::string& location) : path_(join_path(location, "mirkelvm-XXXXXX")) {
    // mkdtemp fills in the X's in place, so path_ then holds the real name.
    if (::mkdtemp(path_.data()) == nullptr) {
        throw SystemError(errno);
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    try {
        remove();
    } catch (const Error& error) {
        logger.warn("unable to remove temporary directory {}: {}", path_, error);
    }
}

void TemporaryDirectory::remove() {
    // The flag is set before the attempt, so the destructor does not repeat a removal that threw.
    if (!std::exchange(removal_tried_, true)) {
        const std::size_t name_start = path_.rfind('/') + 1;
        remove_tree(Descriptor::open(path_.substr(0, name_start), O_PATH), path_.substr(name_start));
    }
}

// name_ is declared between the two and so is ready when file_ is opened. O_EXCL makes a taken
// name an error.
TemporaryFile::TemporaryFile(Descriptor directory)
    : directory_(std::move(directory)), file_(open_beneath(directory_, name_, O_RDWR | O_CREAT | O_EXCL, 0600)) {}

TemporaryFile::TemporaryFile(const std::string& directory)
    : TemporaryFile(Descriptor::open(directory, O_PATH | O_DIRECTORY)) {}

TemporaryFile::~TemporaryFile() {
    if (!name_.empty() && ::unlinkat(directory_.get(), name_.c_str(), 0) != 0) {
        logger.warn("unable to remove temporary file {}: {}", name_, SystemError(errno));
    }
}

Descriptor TemporaryFile::keep_as(const std::string& name) {
    // If the rename fails, name_ is still set and the destructor removes the file.
    check(::renameat(directory_.get(), name_.c_str(), directory_.get(), c_string(name)));
    name_.clear();
    return std::move(file_);
}

} // namespace support
