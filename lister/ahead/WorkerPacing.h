// How many read-ahead workers may hold a task at once. A request answered from
// memory takes a few microseconds; one that waits for a disk or a network far
// longer. While recent tasks are seen to wait on the file system, one more worker
// may work; after a long run of quick tasks, one fewer, down to where the walk
// started: on a warm local disk more threads than cores only take turns.
//
// A slow task counts as waiting on the file system only when its thread slept in
// the kernel for it (voluntary context switches) and did not lose its processor to
// another thread (involuntary ones): on a busy machine the tasks of a warm walk are
// often preempted, and more workers would only be preempted more.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace tavrin::detail {

// What the scheduler counted for the calling thread so far.
struct ThreadUsage {
    std::chrono::microseconds processor{0};  // user and system time
    long voluntary = 0;                      // switches while waiting (I/O, a lock)
    long involuntary = 0;                    // switches to another thread (preempted)
};
// The calling thread's usage (getrusage RUSAGE_THREAD); all 0 where it cannot be read.
ThreadUsage CurrentThreadUsage() noexcept;

// One task as a thread measured it (see TaskTimer).
struct TaskReport {
    std::chrono::steady_clock::duration took{};  // wall-clock time
    std::size_t requests = 0;                    // file system requests it made, about
    bool sampled = false;                        // `usage` holds the task's own counts
    ThreadUsage usage;                           // the change over the task, when sampled
};

class WorkerPacing {
  public:
    using Clock = std::chrono::steady_clock;
    // The time now, and the calling thread's usage; tests give their own.
    using Now = std::function<Clock::time_point()>;
    using Usage = std::function<ThreadUsage()>;

    // `atFirst` workers may work at once to begin with, and at least that many (as
    // far as there are) once more were let work; `now` reads the clock, `usage` a
    // thread's counts. None may work until start().
    explicit WorkerPacing(std::size_t atFirst, Now now = Clock::now,
                          Usage usage = CurrentThreadUsage);

    // `workers` have started. Called under the caller's lock (see apply).
    void start(std::size_t workers);

    Clock::time_point now() const { return now_(); }
    ThreadUsage usage() const { return usage_(); }
    // The time beyond which a task of `requests` requests is slow: one that took
    // less waited for nothing worth another worker.
    static Clock::duration slowAfter(std::size_t requests);

    // Told how a task went: the change of allowed() it calls for (+1, -1 or 0), not
    // applied yet. A slow task not sampled says nothing. Any thread may tell at once.
    int told(const TaskReport& task);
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
    const Usage usage_;
    std::atomic<std::size_t> allowed_ = 0;
    std::atomic<int> waitingShare_ = 0;  // of recent tasks that waited, in 1/1024ths
    std::atomic<int> quickTasks_ = 0;
};

// Measures one thread's tasks for a WorkerPacing: each task's wall-clock time, and
// for a sample of them (every 16th, and each one after a slow task) the thread's
// usage too, which costs two system calls: so a warm walk's
// quick tasks cost no more than a clock read, and a slow share's tasks are all
// measured. One per thread; not shared.
class TaskTimer {
  public:
    explicit TaskTimer(WorkerPacing& pacing) : pacing_(pacing) {}
    // A task starts now.
    void begin();
    // The task begun last made about `requests` requests and ended now: its report.
    TaskReport end(std::size_t requests);

  private:
    WorkerPacing& pacing_;
    WorkerPacing::Clock::time_point began_{};
    ThreadUsage before_;
    bool sampling_ = false;
    bool sampleNext_ = true;
    unsigned count_ = 0;
};

}  // namespace tavrin::detail
