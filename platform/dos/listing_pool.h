// Worker threads that live with the DOS services and read directory entries ahead for the
// searches: tasks are queued in order and taken by the first free worker, or taken back by the
// search that queued them when it needs the result before any worker got to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::dos {

// A piece of work for the pool. Run touches only what the task owns (and descriptors its
// search keeps open until the task is finished).
class ListingTask {
public:
    virtual ~ListingTask() = default;
    virtual void Run() = 0;

private:
    friend class ListingPool;
    std::atomic<int> state_{0}; // 0 idle or finished, 1 queued, 2 running
};

class ListingPool {
public:
    explicit ListingPool(unsigned workers);
    ~ListingPool(); // lets the running tasks finish, drops the queued ones, joins the workers
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    unsigned Workers() const { return unsigned(threads_.size()); }
    // The workers a pool gets: one for each processor this process may run on, at most 8;
    // none when it may run on one only.
    static unsigned DefaultWorkers();

    // Queues a task that is not queued or running.
    void Submit(ListingTask& task);
    // Makes sure the task has run when this returns: here when no worker has taken it yet,
    // else by waiting for the worker.
    void Finish(ListingTask& task);
    // Makes sure the task does not run after this returns: taken back when still queued
    // (then it never runs), else waited for.
    void Cancel(ListingTask& task);
    // Runs the task here when no worker has taken it yet: true then.
    bool RunHere(ListingTask& task);
    // True once the task has run (it is neither queued nor running).
    static bool Done(const ListingTask& task);

private:
    bool TakeBack(ListingTask& task); // true when it was still queued (now it is not)
    void WaitWhileRunning(ListingTask& task);
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<ListingTask*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform::dos
