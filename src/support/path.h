#pragma once

// Paths as text. Nothing here looks at a file system.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// A piece of a path. The members stand in the order in which components sort.
struct PathComponent {
    enum class Kind { Root, Current, Parent, Name };

    Kind kind;
    std::string_view text;

    auto operator<=>(const PathComponent&) const = default;
};

/// Repeated slashes, a final slash and "." (but at the start of a relative path) give no component.
std::vector<PathComponent> path_components(std::string_view path);

/// Compares component by component: "/a/b" sorts before "/a-b", and "/a//b/" is equal to "/a/b".
std::strong_ordering compare_paths(std::string_view left, std::string_view right);

struct PathOrder {
    bool operator()(std::string_view left, std::string_view right) const {
        return std::is_lt(compare_paths(left, right));
    }
};

/// Whether `path` is `base` or lies below it.
bool path_starts_with(std::string_view path, std::string_view base);

/// `path` below `base`, also when `path` is absolute.
std::string join_path(std::string_view base, std::string_view path);

/// The last component, if it is a name.
std::optional<std::string> file_name(std::string_view path);

/// What stands before the last component: empty for a bare name, nothing for "/" and for the empty path.
std::optional<std::string> parent_path(std::string_view path);

} // namespace support
