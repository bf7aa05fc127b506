#pragma once

#include "document/record.h"
#include "engine/tree/processor.h"
#include "engine/tree/rooted_tree.h"
#include "engine/tree/source_file.h"
#include "template/template.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm {

/// A file to install in the image.
struct File {
    SourceFile source;
    std::string destination;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t permissions;
    /// Kept, but not applied.
    std::optional<std::string> label{};
    /// An empty list still writes the attribute.
    std::optional<std::vector<Capability>> capabilities{};
    std::optional<std::vector<std::string>> environments{};
    bool is_template = false;

    /// Installs the file. A source that ends in "/*" installs every file of that directory, but not its
    /// subdirectories, into the directory `destination`. Nothing is undone after a failure.
    void copy(const RootedTree& root, const Processors& processors, const templating::Context& context) const;

    /// Installs one file with this entry's owner, mode and capabilities.
    void copy_file(const SourceFile& from, const std::string& path_in_image, const RootedTree& root,
                   const Processors& processors, const templating::Context& context) const;

private:
    /// Writes the content, and sets the owner, mode and capabilities.
    Target install(const SourceFile& from, const std::string& path_in_image, const RootedTree& root,
                   const templating::Context& context) const;
    void measure(const std::string& path_in_image, const Target& target, const Processors& processors) const;

public:
    static auto describe() {
        using namespace document;
        return record("File", required("source", &File::source), required<read_path>("destination", &File::destination),
                      defaulted("uid", &File::uid), defaulted("gid", &File::gid),
                      defaulted("permissions", &File::permissions, 0400), optional("label", &File::label),
                      optional("capabilities", &File::capabilities), optional("environments", &File::environments),
                      defaulted("template", &File::is_template))
            .without_array_form();
    }
};

} // namespace mirkelvm
