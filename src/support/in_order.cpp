#include "support/in_order.h"

#include "support/log.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace support {
namespace {

/// The kernel does most of the work of an item, and a few threads keep it busy without crowding a shared host.
constexpr std::size_t thread_count = 4;

/// How far the threads may run ahead of the finishing, which holds what each item leaves open.
constexpr std::size_t window = 64;

struct Item {
    bool alone = false;
    bool done = false;
    HeldRecords records;
    std::exception_ptr failure;
};

class Crew {
public:
    Crew(std::vector<Item>& items, const std::function<void(std::size_t)>& work) : items_(items), work_(work) {
        for (std::size_t count = std::min(thread_count, items.size()); count > 0; --count) {
            threads_.emplace_back([this] { serve(); });
        }
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    /// The threads finish the items that they have begun, and take no more.
    ~Crew() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    void await(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_[index].done; });
    }

    void finished(std::size_t index) {
        {
            const std::lock_guard lock(mutex_);
            finished_ = index + 1;
        }
        changed_.notify_all();
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stopping_ || next_ == items_.size() || next_ < finished_ + window; });
            if (stopping_ || next_ == items_.size()) {
                return;
            }
            const std::size_t index = next_++;
            Item& item = items_[index];
            if (item.alone) {
                continue;
            }
            lock.unlock();
            {
                const HoldingRecords holding(item.records);
                try {
                    work_(index);
                } catch (...) {
                    item.failure = std::current_exception();
                }
            }
            lock.lock();
            item.done = true;
            changed_.notify_all();
        }
    }

    std::vector<Item>& items_;
    const std::function<void(std::size_t)>& work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

void in_order(std::size_t count, const std::function<bool(std::size_t)>& alone,
              const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& finish) {
    std::vector<Item> items(count);
    for (std::size_t index = 0; index < count; ++index) {
        items[index].alone = alone(index);
    }
    Crew crew(items, work);
    for (std::size_t index = 0; index < count; ++index) {
        Item& item = items[index];
        if (item.alone) {
            work(index);
        } else {
            crew.await(index);
            item.records.write();
            if (item.failure) {
                std::rethrow_exception(item.failure);
            }
        }
        finish(index);
        crew.finished(index);
    }
}

} // namespace support
