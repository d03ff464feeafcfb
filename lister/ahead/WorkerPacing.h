// How many read-ahead workers may hold a task at once. A request answered from
// memory takes a few microseconds; one that waits for a disk or a network far
// longer. While recent tasks are seen to wait, one more worker may work; after a
// long run of quick tasks, one fewer, down to where the walk started: on a warm
// local disk more threads than cores only take turns.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace tavrin::detail {

class WorkerPacing {
  public:
    using Clock = std::chrono::steady_clock;
    // The time now; tests give their own.
    using Now = std::function<Clock::time_point()>;

    // `atFirst` workers may work at once to begin with, and at least that many (as
    // far as there are) once more were let work; `now` reads the clock. None may
    // work until start().
    explicit WorkerPacing(std::size_t atFirst, Now now = Clock::now);

    // `workers` have started. Called under the caller's lock (see apply).
    void start(std::size_t workers);

    Clock::time_point now() const { return now_(); }

    // Told that a task of `requests` file system requests took from `began` until
    // now: the change of allowed() it calls for (+1, -1 or 0), not applied yet.
    // Any thread may tell at once.
    int told(Clock::time_point began, std::size_t requests);
    // Applies a change told() asked for, within the bounds; true when allowed()
    // changed. The caller holds the lock under which its workers look at
    // allowed(), so that none misses a rise while it goes to sleep.
    bool apply(int change);

    // Workers that may hold a task at once. Read without any lock.
    std::size_t allowed() const { return allowed_.load(std::memory_order_relaxed); }
    std::size_t workers() const { return workers_; }

  private:
    std::size_t workers_ = 0;
    const std::size_t atFirst_;
    const Now now_;
    std::atomic<std::size_t> allowed_ = 0;
    std::atomic<int> waitingShare_ = 0;  // of recent tasks that waited, in 1/1024ths
    std::atomic<int> quickTasks_ = 0;
};

}  // namespace tavrin::detail
