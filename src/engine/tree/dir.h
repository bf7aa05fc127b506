#pragma once

#include "document/record.h"
#include "engine/tree/processor.h"
#include "engine/tree/rooted_tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirkelvm {

/// A directory to create in the image.
struct Dir {
    std::string path;
    /// It must exist before the other partitions are mounted. Only the default directories are asked.
    bool premount_req = false;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t permissions;
    /// Kept, but not applied.
    std::optional<std::string> label{};
    std::optional<std::vector<std::string>> environments{};

    /// Its parent must exist, and it must not.
    void create(const RootedTree& root, const Processors& processors) const;

    static auto describe() {
        using namespace document;
        return record("Dir", required<read_path>("path", &Dir::path), defaulted("premount_req", &Dir::premount_req),
                      defaulted("uid", &Dir::uid), defaulted("gid", &Dir::gid),
                      defaulted("permissions", &Dir::permissions, 0755), optional("label", &Dir::label),
                      optional("environments", &Dir::environments))
            .without_array_form();
    }
};

} // namespace mirkelvm
