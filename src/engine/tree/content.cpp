/*
 * Fills a new file of the image from a local file or a URL, and hashes the bytes in a
 * `ContentWriter` as they go out. Plain content streams straight into the writer, while a template
 * is first read whole and parsed. Either way `finish` must run before the descriptor is handed on,
 * since the writer may still hold bytes in its buffers.
 */
#include "engine/tree/content.h"

#include "engine/tree/content_writer.h"
#include "http/client.h"
#include "support/interrupt.h"
#include "support/path.h"
#include "support/temporary.h"

namespace mirkelvm {
namespace {

using support::Descriptor;
using support::with_context;

constexpr std::string_view template_name = "mirkel-template";

/// A client of its own for each file: no cookies, no token, no extra root.
void download(const http::Url& url, const support::Sink& sink) {
    http::Response response = http::Client().get(url);
    // The status is checked before a byte reaches `sink`, so the body of an error page never
    // becomes content.
    if (!response.status().is_success()) {
        support::fail("Failed to download file from URL: {}", url);
    }
    response.stream_to(sink);
}

WrittenFile render(const SourceFile& source, const RootedTree& root, const std::string& path,
                   const templating::Context& context) {
    // Reading and parsing come before `create_file`, so a missing or malformed source leaves
    // nothing at `path`.
    const std::string text =
        with_context([&] { return source.open_regular().read_all(); }, "Failed to read template '{}': {}", source);
    const auto parsed =
        with_context([&] { return templating::Template(text); }, "Failed to parse '{}': {}", template_name);
    Descriptor file = with_context([&] { return root.create_file(path); }, "Unable to write to destination file {}: {}",
                                   root.host_path(path));
    ContentWriter writer(file);
    try {
        parsed.render(context, [&](std::string_view piece) { writer.write(piece); });
    } catch (const support::Interrupted&) {
        // An interrupt passes through unchanged rather than as a rendering failure.
        throw;
    } catch (const support::Error& cause) {
        support::fail("Error rendering mirkelvm template for {}: Failed to render '{}'\nDetails: {}", source,
                      template_name, cause.debug());
    }
    const mirkel_core::Sha256Digest digest = writer.finish();
    return {std::move(file), digest};
}

} // namespace

WrittenFile write_plain(const SourceFile& source, const RootedTree& root, const std::string& path) {
    mirkel_core::Sha256Digest digest;
    if (const http::Url* url = source.url()) {
        // The download goes to a staged file that takes the name only once filled, so a broken
        // transfer leaves what was at `path`.
        Descriptor file = root.replace_file_when_filled(path, [&](const Descriptor& staged) {
            ContentWriter writer(staged);
            download(*url, [&](std::string_view piece) { writer.write(piece); });
            digest = writer.finish();
        });
        return {std::move(file), digest};
    }
    // Opened before `replace_file` removes the old file, which therefore survives a source that
    // cannot be opened.
    const Descriptor input = source.open_regular();
    Descriptor file = root.replace_file(path);
    ContentWriter writer(file);
    writer.copy_from(input);
    digest = writer.finish();
    return {std::move(file), digest};
}

WrittenFile write_rendered(const SourceFile& source, const RootedTree& root, const std::string& path,
                           const templating::Context& context) {
    if (const http::Url* url = source.url()) {
        const std::string location = support::temporary_location();
        // Must live until the rendering is done, which reads it by its name.
        const support::TemporaryFile downloaded(location);
        download(*url, [&](std::string_view piece) { downloaded.file().write_all(piece); });
        return render({support::join_path(location, downloaded.name())}, root, path, context);
    }
    return render(source, root, path, context);
}

} // namespace mirkelvm
