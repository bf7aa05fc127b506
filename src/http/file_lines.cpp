#include "http/file_lines.h"

#include "support/descriptor.h"
#include "support/interrupt.h"
#include "support/owned.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace http {
namespace {

using Buffer = std::array<char, std::size_t{64} << 10>;

/// The bytes of a file, 64 KiB at a time, or those of a text in memory, all at once.
struct Source {
    support::Descriptor file;
    std::unique_ptr<Buffer> buffer; // not on the stack
    const char* bytes = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool ended = false;
    std::exception_ptr interruption;

    /// False at the end of the file, and once a read has failed: then `ended` is set, and `failed` for that read.
    bool fill(bool& failed) noexcept {
        if (begin < end) {
            return true;
        }
        if (ended) {
            return false;
        }
        begin = end = 0;
        try {
            end = support::read_some(file.get(), *buffer);
        } catch (const support::Interrupted&) {
            interruption = std::current_exception();
            failed = true;
        } catch (const support::Error&) {
            failed = true;
        }
        ended = end == 0;
        return !ended;
    }
};

// As OpenSSL's file BIO does it, through `fgets`: up to `size - 1` bytes, through the first newline, and the length up
// to the first NUL; nothing if a read failed. Nothing may be thrown through OpenSSL.
int gets(BIO* bio, char* line, int size) noexcept {
    if (size <= 0) {
        return 0;
    }
    auto& source = *static_cast<Source*>(BIO_get_data(bio));
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t length = 0;
    bool at_newline = false;
    bool failed = false;
    while (length < room && !at_newline && source.fill(failed)) {
        const char* available = source.bytes + source.begin;
        std::size_t taken = std::min(room - length, source.end - source.begin);
        if (const void* newline = std::memchr(available, '\n', taken)) {
            taken = static_cast<std::size_t>(static_cast<const char*>(newline) - available) + 1;
            at_newline = true;
        }
        std::memcpy(line + length, available, taken);
        length += taken;
        source.begin += taken;
    }
    line[length] = '\0';
    return failed ? 0 : static_cast<int>(std::strlen(line));
}

/// Never freed: a BIO that a static object owns may be freed after any other static object.
BIO_METHOD* file_lines_method() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "file lines, read without blocking");
        if (made == nullptr || BIO_meth_set_gets(made, gets) != 1) {
            throw std::bad_alloc();
        }
        return made;
    }();
    return method;
}

void read_lines(Source& source, const LineReader& reader) {
    const support::Owned<BIO, BIO_free> lines(BIO_new(file_lines_method()));
    if (!lines) {
        throw std::bad_alloc();
    }
    BIO_set_data(lines.get(), &source);
    BIO_set_init(lines.get(), 1);
    reader(lines.get());
    if (source.interruption) {
        std::rethrow_exception(source.interruption);
    }
}

} // namespace

void read_file_lines(const std::string& path, const LineReader& reader) {
    Source source;
    try {
        source.file = support::Descriptor::open(path, O_RDONLY);
    } catch (const support::Error&) {
        return;
    }
    source.buffer = std::make_unique<Buffer>();
    source.bytes = source.buffer->data();
    read_lines(source, reader);
}

void read_text_lines(std::string_view text, const LineReader& reader) {
    Source source;
    source.bytes = text.data();
    source.end = text.size();
    source.ended = true;
    read_lines(source, reader);
}

} // namespace http
