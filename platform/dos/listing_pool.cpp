// The services' worker threads for directory reads.
#include "platform/dos/listing_pool.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

namespace platform::dos {

namespace {
constexpr int Idle = 0, Queued = 1, Running = 2;
constexpr unsigned MaxWorkers = 8;
} // namespace

unsigned ListingPool::DefaultWorkers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned n = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                             : std::thread::hardware_concurrency();
    // On one processor a worker could only take turns with the search: it reads itself.
    return n <= 1 ? 0u : std::min(n, MaxWorkers);
}

ListingPool::ListingPool(unsigned workers) {
    threads_.reserve(workers);
    // A thread the system refuses leaves fewer workers; with none, tasks run where queued.
    try {
        for (unsigned i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
}

ListingPool::~ListingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (ListingTask* t : queue_)
            t->state_.store(Idle, std::memory_order_release);
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ListingPool::Submit(ListingTask& task) {
    if (threads_.empty()) {
        task.Run();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        task.state_.store(Queued, std::memory_order_relaxed);
        queue_.push_back(&task);
    }
    wake_.notify_one();
}

bool ListingPool::TakeBack(ListingTask& task) {
    if (task.state_.load(std::memory_order_acquire) != Queued) return false;
    std::lock_guard lock(mutex_);
    if (task.state_.load(std::memory_order_relaxed) != Queued) return false;
    // A search takes back its oldest task, which is near the front.
    auto it = std::find(queue_.begin(), queue_.end(), &task);
    if (it != queue_.end()) queue_.erase(it);
    task.state_.store(Idle, std::memory_order_relaxed);
    return true;
}

void ListingPool::WaitWhileRunning(ListingTask& task) {
    if (task.state_.load(std::memory_order_acquire) == Idle) return;
    // The worker marks the task finished under the lock and wakes through the pool's own
    // condition, so the task may be destroyed as soon as this returns.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return task.state_.load(std::memory_order_relaxed) == Idle; });
}

void ListingPool::Finish(ListingTask& task) {
    if (TakeBack(task))
        task.Run();
    else
        WaitWhileRunning(task);
}

bool ListingPool::RunHere(ListingTask& task) {
    if (!TakeBack(task)) return false;
    task.Run();
    return true;
}

bool ListingPool::Done(const ListingTask& task) {
    return task.state_.load(std::memory_order_acquire) == Idle;
}

void ListingPool::Cancel(ListingTask& task) {
    if (!TakeBack(task)) WaitWhileRunning(task);
}

void ListingPool::Work() {
    for (;;) {
        ListingTask* task = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = queue_.front();
            queue_.pop_front();
            task->state_.store(Running, std::memory_order_relaxed);
        }
        task->Run();
        {
            std::lock_guard lock(mutex_);
            task->state_.store(Idle, std::memory_order_release);
        }
        finished_.notify_all();
    }
}

} // namespace platform::dos
