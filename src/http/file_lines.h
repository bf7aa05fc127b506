#pragma once

#include <openssl/bio.h>

#include <functional>
#include <string>
#include <string_view>

namespace http {

using LineReader = std::function<void(BIO* lines)>;

/// Runs `reader` over the lines of the file at `path` as OpenSSL's PEM readers take them, and as OpenSSL reads the
/// files of its own store, through `fgets`: a line ends after its newline or after `size - 1` bytes, and is cut at its
/// first NUL, so a line that begins with one ends the file. A read that fails ends it too. The PEM reader asks for 255
/// bytes at a time: a longer line comes in pieces of 254, and a BEGIN line counts only where a piece begins. The reads
/// are the program's own, which a signal ends, so a FIFO is read as its writer sends it.
///
/// Its BIO answers `BIO_gets` and no other call. That is all that OpenSSL's PEM readers ask of their source: they take
/// each line with `BIO_gets`, and gather a block's header and body in memory BIOs of their own. A unit test counts the
/// calls that the linked OpenSSL makes.
///
/// It holds 64 KiB of the file at a time, but the PEM reader holds a block whole, from BEGIN to END, in a buffer that
/// it grows by copying. So a block costs about twice its size, as it does in OpenSSL's own reading: with OpenSSL 3.0, a
/// line of 300 MiB after BEGIN costs the program some 580 MiB, and `openssl verify` 570. A block that never ends, as a
/// FIFO may send it, is read until OpenSSL refuses to grow that buffer beyond 1.5 GiB, by then some 2.3 GiB of memory.
/// Nothing is bounded beyond that: the roots are the user's own files.
///
/// Nothing is read if the file cannot be opened. Once `reader` has returned, this throws `Interrupted` if a signal cut
/// one of its reads short. There OpenSSL saw the end of the file, and what `reader` made of the lines is not what the
/// file holds: a bundle cut short, say. So `reader` only reads, and leaves it to the caller to use what it read, once
/// this has returned. The BIO lives only while `reader` runs.
void read_file_lines(const std::string& path, const LineReader& reader);

/// Runs `reader` over the lines of a text in memory, as `read_file_lines` gives those of a file that holds it.
void read_text_lines(std::string_view text, const LineReader& reader);

} // namespace http
