#pragma once

#include "support/owned.h"

#include <openssl/bio.h>

#include <memory>
#include <optional>
#include <string>

namespace http {

/// A file of the host as OpenSSL's PEM reader takes it, line by line, and read as OpenSSL reads the files of its own
/// store, through `fgets`: a line ends after its newline or after `size - 1` bytes, and is cut at its first NUL, so a
/// line that begins with one ends the file. A read that fails ends it too. The reads are the program's own, which a
/// signal ends, so a FIFO is read as its writer sends it. It holds one buffer of the file at a time, whatever its size.
class FileLines {
public:
    /// Nothing if the file cannot be opened.
    static std::optional<FileLines> open(const std::string& path);

    FileLines(FileLines&&) noexcept;
    FileLines& operator=(FileLines&&) noexcept;
    ~FileLines();

    BIO* get() const { return bio_.get(); }

    /// Throws `Interrupted` if a signal cut a read short. OpenSSL, which was reading, saw the end of the file.
    void throw_if_interrupted() const;

    struct Source;

private:
    FileLines(std::unique_ptr<Source> source, support::Owned<BIO, BIO_free> bio);

    std::unique_ptr<Source> source_;
    support::Owned<BIO, BIO_free> bio_;
};

} // namespace http
