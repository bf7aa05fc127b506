#pragma once

#include "engine/manifest/hasher.h"
#include "support/owned.h"

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirkelvm {

/// Writes the content of a new file, and takes the SHA-256 of exactly the bytes that the file system accepted, so
/// that the file need not be read back. The digest is that of what lies in the file once its partition has been
/// flushed without an error.
///
/// Content of one buffer is written and hashed where it comes from. Beyond that, a thread writes and another hashes
/// each buffer while the next ones are filled: a few buffers are all the memory it takes, whatever the size. Such a
/// file is written directly to the disk where the file system allows it, past the page cache.
class ContentWriter {
public:
    /// Content up to this size is written and hashed where it comes from.
    static constexpr std::size_t buffer_size = std::size_t{1} << 20;

    /// Borrows `file`, whose offset must be at its start.
    explicit ContentWriter(const support::Descriptor& file);
    ContentWriter(const ContentWriter&) = delete;
    ContentWriter& operator=(const ContentWriter&) = delete;
    ~ContentWriter();

    void write(std::string_view piece);

    /// Writes what is left of `source`, read straight into the buffers.
    void copy_from(const support::Descriptor& source);

    /// The digest of all that was written. Nothing may be written after.
    mirkel_core::Sha256Digest finish();

private:
    using Bytes = support::Owned<char, std::free>;

    struct Buffer {
        Bytes bytes;
        std::size_t size = 0;

        std::string_view content() const { return {bytes.get(), size}; }
    };

    /// One of the two things done to each buffer, in the order of the buffers.
    struct Stage {
        void (ContentWriter::*work)(const Buffer&);
        /// How many buffers it has done.
        std::size_t done = 0;
        std::thread thread{};
    };

    Buffer& current();
    Buffer take_buffer();
    Buffer reuse_buffer();
    void submit();
    void run(Stage& stage);
    void stop(bool drain);
    void write_out(const Buffer& buffer);
    void hash(const Buffer& buffer);
    void start_writing_directly();
    void stop_writing_directly();
    void hand_to_writeback();

    /// One buffer that this thread's last writer left: most files need no other, and making one maps memory, which
    /// all the threads of the process wait for.
    static thread_local Bytes spare_;

    const support::Descriptor& file_;
    std::uint64_t written_ = 0;
    std::uint64_t handed_to_writeback_ = 0;
    bool direct_ = false;
    Sha256 sha_;

    /// Being filled, if it has bytes.
    Buffer current_;
    std::size_t buffers_made_ = 0;
    std::mutex mutex_;
    /// For the stages: a buffer was submitted, or the end has come.
    std::condition_variable to_do_;
    /// For the filling: a buffer was released, or a stage failed.
    std::condition_variable released_one_;
    /// Submitted and not yet through both stages, in order; the first is buffer number `released_`.
    std::deque<Buffer> in_flight_;
    std::size_t submitted_ = 0;
    std::size_t released_ = 0;
    std::vector<Buffer> free_;
    bool finished_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
    Stage writing_;
    Stage hashing_;
};

} // namespace mirkelvm
