#include "engine/tree/content_writer.h"

#include "support/error.h"
#include "support/interrupt.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace mirkelvm {
namespace {

/// Enough for each stage to go on while the other waits for a moment.
constexpr std::size_t buffer_count = 6;

/// What a direct write needs of the place of its buffer in memory, of its size and of its offset, on any disk.
constexpr std::size_t direct_alignment = 4096;

/// A large file written through the page cache is handed to writeback in steps while it is written.
constexpr std::uint64_t writeback_step = std::uint64_t{8} << 20;

} // namespace

ContentWriter::ContentWriter(const support::Descriptor& file)
    : file_(file), writing_{&ContentWriter::write_out}, hashing_{&ContentWriter::hash} {}

thread_local ContentWriter::Bytes ContentWriter::spare_;

ContentWriter::~ContentWriter() {
    stop(false);
    if (spare_) {
        return;
    }
    if (current_.bytes) {
        spare_ = std::move(current_.bytes);
    } else if (!free_.empty()) {
        spare_ = std::move(free_.back().bytes);
    } else if (!in_flight_.empty()) {
        spare_ = std::move(in_flight_.front().bytes);
    }
}

void ContentWriter::write(std::string_view piece) {
    while (!piece.empty()) {
        Buffer& buffer = current();
        const std::size_t count = std::min(piece.size(), buffer_size - buffer.size);
        std::memcpy(buffer.bytes.get() + buffer.size, piece.data(), count);
        buffer.size += count;
        piece.remove_prefix(count);
        if (buffer.size == buffer_size) {
            submit();
        }
    }
}

void ContentWriter::copy_from(const support::Descriptor& source) {
    while (true) {
        support::throw_if_interrupted();
        Buffer& buffer = current();
        char* const free_space = buffer.bytes.get() + buffer.size;
        // No lock is held here, but the analyzer loses track of the one that a wait for a buffer took and gave back.
        // NOLINTBEGIN(clang-analyzer-unix.BlockInCriticalSection)
        const std::size_t count =
            support::check(TEMP_FAILURE_RETRY(::read(source.get(), free_space, buffer_size - buffer.size)));
        // NOLINTEND(clang-analyzer-unix.BlockInCriticalSection)
        if (count == 0) {
            return;
        }
        buffer.size += count;
        if (buffer.size == buffer_size) {
            submit();
        }
    }
}

mirkel_core::Sha256Digest ContentWriter::finish() {
    if (current_.size > 0) {
        submit();
    }
    if (writing_.thread.joinable()) {
        stop(true);
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    } else if (!in_flight_.empty()) {
        write_out(in_flight_.front());
        hash(in_flight_.front());
    }
    if (written_ > handed_to_writeback_) {
        hand_to_writeback();
    }
    return sha_.finish();
}

ContentWriter::Buffer& ContentWriter::current() {
    if (!current_.bytes) {
        current_ = take_buffer();
    }
    return current_;
}

ContentWriter::Buffer ContentWriter::take_buffer() {
    if (buffers_made_ == buffer_count) {
        return reuse_buffer();
    }
    if (const std::lock_guard lock(mutex_); !free_.empty()) {
        Buffer buffer = std::move(free_.back());
        free_.pop_back();
        buffer.size = 0;
        return buffer;
    }
    ++buffers_made_;
    Bytes bytes =
        spare_ ? std::move(spare_) : Bytes(static_cast<char*>(std::aligned_alloc(direct_alignment, buffer_size)));
    if (!bytes) {
        throw std::bad_alloc();
    }
    return {std::move(bytes)};
}

// Every buffer is made, so more than one has been submitted, and the stages run.
ContentWriter::Buffer ContentWriter::reuse_buffer() {
    std::unique_lock lock(mutex_);
    released_one_.wait(lock, [&] { return !free_.empty() || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    Buffer buffer = std::move(free_.back());
    free_.pop_back();
    buffer.size = 0;
    return buffer;
}

void ContentWriter::submit() {
    {
        const std::lock_guard lock(mutex_);
        in_flight_.push_back(std::exchange(current_, {}));
        ++submitted_;
    }
    to_do_.notify_all();
    if (submitted_ == 2) {
        start_writing_directly();
        writing_.thread = std::thread([this] { run(writing_); });
        hashing_.thread = std::thread([this] { run(hashing_); });
    }
}

// Each stage reads the buffer that it is given and nothing changes it meanwhile, so both see the same bytes.
void ContentWriter::run(Stage& stage) {
    std::unique_lock lock(mutex_);
    while (true) {
        to_do_.wait(lock, [&] { return stage.done < submitted_ || finished_ || abandoned_ || failure_; });
        if (abandoned_ || failure_ || stage.done == submitted_) {
            return;
        }
        const Buffer& buffer = in_flight_[stage.done - released_];
        lock.unlock();
        try {
            (this->*stage.work)(buffer);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            to_do_.notify_all();
            released_one_.notify_one();
            return;
        }
        lock.lock();
        ++stage.done;
        if (released_ < std::min(writing_.done, hashing_.done)) {
            free_.push_back(std::move(in_flight_.front()));
            in_flight_.pop_front();
            ++released_;
            released_one_.notify_one();
        }
    }
}

void ContentWriter::stop(bool drain) {
    {
        const std::lock_guard lock(mutex_);
        (drain ? finished_ : abandoned_) = true;
    }
    to_do_.notify_all();
    for (Stage* stage : {&writing_, &hashing_}) {
        if (stage->thread.joinable()) {
            stage->thread.join();
        }
    }
}

void ContentWriter::write_out(const Buffer& buffer) {
    if (direct_ && buffer.size % direct_alignment != 0) {
        stop_writing_directly();
    }
    file_.write_all(buffer.content());
    written_ += buffer.size;
    if (written_ - handed_to_writeback_ >= writeback_step) {
        hand_to_writeback();
    }
}

void ContentWriter::hash(const Buffer& buffer) {
    sha_.update(buffer.content());
}

// The page cache would take a fresh page for every 4 KiB of a large file, copy the bytes into it, and hand it to
// writeback later. A direct write takes the buffer to the disk as it is, while the hashing goes on. ext4 takes direct
// writes whole; other file systems are written through the cache.
void ContentWriter::start_writing_directly() {
    struct statfs file_system{};
    const int flags = ::fcntl(file_.get(), F_GETFL);
    direct_ = ::fstatfs(file_.get(), &file_system) == 0 && file_system.f_type == EXT4_SUPER_MAGIC && flags >= 0 &&
              ::fcntl(file_.get(), F_SETFL, flags | O_DIRECT) == 0;
}

/// For the last buffer, which is not whole.
void ContentWriter::stop_writing_directly() {
    support::check(::fcntl(file_.get(), F_SETFL, support::check(::fcntl(file_.get(), F_GETFL)) & ~O_DIRECT));
    direct_ = false;
}

// Starts to write out what the page cache holds of the file, so that the partition's flush finds little left to wait
// for. Only a hint: a failure to write shows when the partition is flushed.
void ContentWriter::hand_to_writeback() {
    ::sync_file_range(file_.get(), static_cast<off_t>(handed_to_writeback_),
                      static_cast<off_t>(written_ - handed_to_writeback_), SYNC_FILE_RANGE_WRITE);
    handed_to_writeback_ = written_;
}

} // namespace mirkelvm
