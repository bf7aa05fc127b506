#pragma once

#include "engine/os/attributes.h"

#include <string>
#include <vector>

namespace mirkelvm {

struct Dir;
struct File;

/// Sees every directory and file of a build in its final state. An exception ends the build.
class FileProcessor {
public:
    virtual void process_dir(const Dir& /*dir*/, const Target& /*target*/) {}

    /// `path_in_image` differs from the entry's destination when the entry copies a whole directory.
    virtual void process_file(const File& file, const std::string& path_in_image, const Target& target) = 0;

protected:
    ~FileProcessor() = default;
};

/// Borrowed, and called in this order.
using Processors = std::vector<FileProcessor*>;

} // namespace mirkelvm
