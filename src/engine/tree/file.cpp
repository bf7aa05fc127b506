#include "engine/tree/file.h"

#include "engine/tree/content.h"
#include "engine/tree/content_writer.h"
#include "support/files.h"
#include "support/in_order.h"
#include "support/log.h"
#include "support/path.h"
#include "support/text.h"

#include <sys/stat.h>

#include <utility>

namespace mirkelvm {
namespace {

constexpr support::Logger logger("mirkelvm::file");

/// The directory whose files a source stands for, if its last component is "*".
std::optional<std::string> directory_to_copy(const SourceFile& source) {
    if (source.local() == nullptr) {
        return std::nullopt;
    }
    const auto name = support::file_name(*source.local());
    if (!name) {
        support::fail("File name is invalid");
    }
    return name == "*" ? support::parent_path(*source.local()) : std::nullopt;
}

} // namespace

void File::copy(const RootedTree& root, const Processors& processors, const templating::Context& context) const {
    logger.debug("copying file {}", source.debug());
    root.check(destination);
    const auto directory = directory_to_copy(source);
    if (!directory) {
        copy_file(source, destination, root, processors, context);
        return;
    }

    logger.debug("copying files in directory");
    struct Entry {
        SourceFile source;
        std::string path_in_image;
        bool large;
    };
    std::vector<Entry> entries;
    for (const std::string& name : support::list_directory(*directory)) {
        const std::string path = support::join_path(*directory, name);
        struct stat status{};
        const bool found = ::stat(support::c_string(path), &status) == 0;
        if (!found || !S_ISDIR(status.st_mode)) {
            const bool large = !found || std::cmp_greater(status.st_size, ContentWriter::buffer_size);
            entries.push_back({{path}, support::join_path(destination, name), large});
        }
    }

    // The files of one directory have names of their own, so small ones are written side by side. A large one, which
    // has threads of its own, and a template, whose context every rendering shares, are installed here in their turn.
    std::vector<std::optional<Target>> installed(entries.size());
    support::in_order(
        entries.size(), [&](std::size_t index) { return is_template || entries[index].large; },
        [&](std::size_t index) {
            installed[index].emplace(install(entries[index].source, entries[index].path_in_image, root, context));
        },
        [&](std::size_t index) {
            measure(entries[index].path_in_image, *installed[index], processors);
            installed[index].reset();
        });
}

void File::copy_file(const SourceFile& from, const std::string& path_in_image, const RootedTree& root,
                     const Processors& processors, const templating::Context& context) const {
    measure(path_in_image, install(from, path_in_image, root, context), processors);
}

Target File::install(const SourceFile& from, const std::string& path_in_image, const RootedTree& root,
                     const templating::Context& context) const {
    const std::string host_path = root.host_path(path_in_image);
    logger.debug("copying file {} to {}", from, host_path);
    WrittenFile written =
        is_template ? write_rendered(from, root, path_in_image, context) : write_plain(from, root, path_in_image);
    Target target{root.open_file(path_in_image), host_path, written.digest};
    written.file.close(); // the last writable descriptor, before any attribute is set

    // A change of owner clears the set-ID bits and the capabilities, so it comes first.
    logger.debug("Changing ownership");
    os::linux::set_owner(target, uid, gid);
    logger.debug("Setting the file permissions");
    os::linux::set_mode(target, permissions);
    if (label) {
        logger.debug("Setting the file label");
    }
    if (capabilities) {
        logger.debug("Setting the file capabilities");
        os::linux::add_capabilities(target, *capabilities);
    }
    return target;
}

void File::measure(const std::string& path_in_image, const Target& target, const Processors& processors) const {
    for (FileProcessor* processor : processors) {
        logger.debug("Processing the file");
        processor->process_file(*this, path_in_image, target);
    }
    logger.debug("File copied successfully");
}

} // namespace mirkelvm
