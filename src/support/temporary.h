#pragma once

#include "support/descriptor.h"

#include <string>

namespace support {

/// `TMPDIR` or "/tmp", as an absolute path.
std::string temporary_location();

/// A hidden file name that nothing else has.
std::string unique_name();

/// A new directory in the temporary location, or in another, that only its owner can enter.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& location = temporary_location());
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();

    const std::string& path() const { return path_; }

    /// Removes the directory with all that is in it. A file system mounted on or under it is never entered:
    /// that is an error, reported after everything else has been removed.
    void remove();

private:
    std::string path_;
    bool removal_tried_ = false;
};

/// A new file of mode 0600. It is removed again unless it is given a lasting name.
class TemporaryFile {
public:
    explicit TemporaryFile(Descriptor directory);
    explicit TemporaryFile(const std::string& directory);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::string& name() const { return name_; }
    const Descriptor& file() const { return file_; }

    /// Renames the file within its directory, replacing a file or link of that name, and hands it over.
    Descriptor keep_as(const std::string& name);

private:
    Descriptor directory_;
    std::string name_ = unique_name();
    Descriptor file_;
};

} // namespace support
