#pragma once

#include "document/value.h"
#include "http/url.h"
#include "support/descriptor.h"

#include <string>
#include <variant>

namespace mirkelvm {

/// Where the content of a file comes from: a URL, or a path of the host.
struct SourceFile {
    std::variant<http::Url, std::string> value;
    /// For a local file that belongs to a tree of its own, as the toolchain's do: the tree's directory, with which the
    /// path begins. That directory is found as the host finds it; below it, no link may lead out of it.
    std::string tree{};

    /// `path` below `tree`.
    static SourceFile within(const std::string& tree, std::string_view path);

    // Each is null for the other kind.
    const http::Url* url() const { return std::get_if<http::Url>(&value); }
    const std::string* local() const { return std::get_if<std::string>(&value); }

    /// Whatever parses as an absolute URL is one.
    static SourceFile decode(const document::Value& written);
    const std::string& to_string() const {
        return url() != nullptr ? url()->to_string() : std::get<std::string>(value);
    }
    std::string debug() const;

    /// Opens a local source, without waiting for the writer of a FIFO.
    support::Descriptor open(int flags) const;

    /// Opens a local source to read its content, which must be a regular file: a FIFO would hang the build and
    /// /dev/zero would fill the disk.
    support::Descriptor open_regular() const;
};

} // namespace mirkelvm
