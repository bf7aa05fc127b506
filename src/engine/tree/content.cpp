#include "engine/tree/content.h"

#include "http/client.h"
#include "support/path.h"
#include "support/temporary.h"

#include <fcntl.h>

namespace mirkelvm {
namespace {

using support::Descriptor;
using support::with_context;

constexpr std::string_view template_name = "mirkel-template";

support::Sink writer_to(const Descriptor& file) {
    return [&file](std::string_view piece) { file.write_all(piece); };
}

/// A FIFO would hang the build and /dev/zero would fill the disk.
Descriptor open_regular_file(const SourceFile& source) {
    Descriptor file = source.open(O_RDONLY | O_NONBLOCK);
    if (!S_ISREG(file.status().st_mode)) {
        support::fail("the source path is neither a regular file nor a symlink to a regular file");
    }
    return file;
}

/// Lets the disk take a large file while it is being hashed, and not afterwards. Only a hint: a failure shows when
/// the partition is flushed.
void start_writeback(const Descriptor& file) {
    constexpr off_t large = off_t{8} << 20;
    if (file.status().st_size >= large) {
        ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

/// A client of its own for each file: no cookies, no token, no extra root.
void download(const http::Url& url, const Descriptor& file) {
    http::Response response = http::Client().get(url);
    if (!response.status().is_success()) {
        support::fail("Failed to download file from URL: {}", url);
    }
    response.stream_to(writer_to(file));
}

Descriptor render(const SourceFile& source, const RootedTree& root, const std::string& path,
                  const templating::Context& context) {
    const std::string text =
        with_context([&] { return open_regular_file(source).read_all(); }, "Failed to read template '{}': {}", source);
    const auto parsed =
        with_context([&] { return templating::Template(text); }, "Failed to parse '{}': {}", template_name);
    Descriptor file = with_context([&] { return root.create_file(path); }, "Unable to write to destination file {}: {}",
                                   root.host_path(path));
    try {
        parsed.render(context, writer_to(file));
    } catch (const support::Error& cause) {
        support::fail("Error rendering mirkelvm template for {}: Failed to render '{}'\nDetails: {}", source,
                      template_name, cause.debug());
    }
    return file;
}

} // namespace

Descriptor write_plain(const SourceFile& source, const RootedTree& root, const std::string& path) {
    if (const http::Url* url = source.url()) {
        return root.replace_file_when_filled(path, [&](const Descriptor& file) { download(*url, file); });
    }
    const Descriptor input = open_regular_file(source);
    Descriptor file = root.replace_file(path);
    input.stream_to(writer_to(file));
    start_writeback(file);
    return file;
}

Descriptor write_rendered(const SourceFile& source, const RootedTree& root, const std::string& path,
                          const templating::Context& context) {
    if (const http::Url* url = source.url()) {
        const std::string location = support::temporary_location();
        const support::TemporaryFile downloaded(location);
        download(*url, downloaded.file());
        return render({support::join_path(location, downloaded.name())}, root, path, context);
    }
    return render(source, root, path, context);
}

} // namespace mirkelvm
