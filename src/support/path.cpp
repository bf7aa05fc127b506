/*
 * Splits paths into components as text and builds comparison, prefix tests, joining and parent
 * lookup on that. ComponentReader yields one component at a time as a view into the caller's
 * string, so the path must outlive the components. ".." is kept as a component and never resolved.
 */
#include "support/path.h"

#include <algorithm>

namespace support {
namespace {

using Kind = PathComponent::Kind;

/// Walks a path without allocating: the approval lists compare paths millions of times.
class ComponentReader {
public:
    explicit ComponentReader(std::string_view path) : path_(path) {}

    // Reads "/a//b/" as Root, "a", "b": the empty pieces after the first are skipped.
    std::optional<PathComponent> next() {
        while (offset_ < path_.size()) {
            const std::size_t start = offset_;
            const std::size_t end = std::min(path_.find('/', start), path_.size());
            const std::string_view piece = path_.substr(start, end - start);
            offset_ = end + 1;

            if (!piece.empty() && piece != ".") {
                return PathComponent{piece == ".." ? Kind::Parent : Kind::Name, piece};
            }
            // Just the first piece may be empty or "." and still count: it tells "/a" and "./a"
            // from "a".
            if (start == 0) {
                return PathComponent{piece.empty() ? Kind::Root : Kind::Current, path_.substr(0, 1)};
            }
        }
        return std::nullopt;
    }

private:
    std::string_view path_;
    std::size_t offset_ = 0;
};

} // namespace

std::vector<PathComponent> path_components(std::string_view path) {
    std::vector<PathComponent> components;
    ComponentReader reader(path);
    while (const auto component = reader.next()) {
        components.push_back(*component);
    }
    return components;
}

std::strong_ordering compare_paths(std::string_view left, std::string_view right) {
    ComponentReader left_reader(left);
    ComponentReader right_reader(right);
    while (true) {
        const auto component = left_reader.next();
        const auto order = component <=> right_reader.next();
        // An ended path yields nullopt, which sorts before any component, so "/a" precedes "/a/b".
        // Equal and empty means that both ended together.
        if (std::is_neq(order) || !component) {
            return order;
        }
    }
}

bool path_starts_with(std::string_view path, std::string_view base) {
    ComponentReader reader(path);
    // Each wanted component takes one from `path`, so "/ab" does not start with "/a". A path that
    // ends early fails, and an empty base matches every path.
    return std::ranges::all_of(path_components(base), [&](const auto& wanted) { return reader.next() == wanted; });
}

std::string join_path(std::string_view base, std::string_view path) {
    std::string joined(base);
    if (!joined.empty() && !joined.ends_with('/')) {
        joined += '/';
    }
    // Without a character other than a slash the search gives npos, which min turns into an empty
    // tail: "/a" and "/" join to "/a/".
    return joined.append(path.substr(std::min(path.find_first_not_of('/'), path.size())));
}

std::optional<std::string> file_name(std::string_view path) {
    const auto components = path_components(path);
    if (components.empty() || components.back().kind != Kind::Name) {
        return std::nullopt;
    }
    return std::string(components.back().text);
}

std::optional<std::string> parent_path(std::string_view path) {
    auto components = path_components(path);
    if (components.empty() || components.back().kind == Kind::Root) {
        return std::nullopt;
    }
    components.pop_back();
    // Cuts the original text where the new last component ends, so inner slashes stay: "/x//y/z"
    // gives "/x//y", and "/a" gives "/".
    return components.empty() ? std::string() : std::string(path.begin(), components.back().text.end());
}

} // namespace support
