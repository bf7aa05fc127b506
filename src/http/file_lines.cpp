#include "http/file_lines.h"

#include "support/descriptor.h"
#include "support/interrupt.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>

namespace http {

struct FileLines::Source {
    support::Descriptor file;
    std::array<char, std::size_t{64} << 10> buffer{};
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
            end = support::read_some(file.get(), buffer);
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

namespace {

// As OpenSSL's file BIO does it, through `fgets`: up to `size - 1` bytes, through the first newline, and the length up
// to the first NUL; nothing if a read failed. Nothing may be thrown through OpenSSL.
int gets(BIO* bio, char* line, int size) noexcept {
    if (size <= 0) {
        return 0;
    }
    auto& source = *static_cast<FileLines::Source*>(BIO_get_data(bio));
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t length = 0;
    bool at_newline = false;
    bool failed = false;
    while (length < room && !at_newline && source.fill(failed)) {
        const char* available = source.buffer.data() + source.begin;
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

} // namespace

FileLines::FileLines(std::unique_ptr<Source> source, support::Owned<BIO, BIO_free> bio)
    : source_(std::move(source)), bio_(std::move(bio)) {}

FileLines::FileLines(FileLines&&) noexcept = default;
FileLines& FileLines::operator=(FileLines&&) noexcept = default;
FileLines::~FileLines() = default;

std::optional<FileLines> FileLines::open(const std::string& path) {
    auto source = std::make_unique<Source>();
    try {
        source->file = support::Descriptor::open(path, O_RDONLY);
    } catch (const support::Error&) {
        return std::nullopt;
    }
    support::Owned<BIO, BIO_free> bio(BIO_new(file_lines_method()));
    if (!bio) {
        throw std::bad_alloc();
    }
    BIO_set_data(bio.get(), source.get());
    BIO_set_init(bio.get(), 1);
    return FileLines(std::move(source), std::move(bio));
}

void FileLines::throw_if_interrupted() const {
    if (source_->interruption) {
        std::rethrow_exception(source_->interruption);
    }
}

} // namespace http
