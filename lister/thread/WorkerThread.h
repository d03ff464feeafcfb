// A thread with a small stack of its own: a walk may start up to 255 workers, and
// at the default stack size (8 MiB, or whatever `ulimit -s` says) each would
// reserve more address space than the whole walk otherwise uses, so that a walk
// under an address-space limit would lose to its own idle stacks. For any thread
// that runs small, known code.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace tavrin {

// Room for what a worker runs: no recursion beyond a sort's, no large buffer on
// the stack (the C library's fnmatch, strcoll and localtime take a few KiB).
// Sanitizers grow each frame several times over, so they get more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;
#else
inline constexpr std::size_t kWorkerStackBytes = std::size_t{256} << 10;
#endif

class WorkerThread {
  public:
    // Runs `body` on a new thread with a stack of `stackBytes` (rounded up to whole
    // pages), mapped here and unmapped at join (the system's own stack when it
    // refuses that one). Throws std::system_error when no thread can be had (EAGAIN
    // under RLIMIT_NPROC, ENOMEM under an address-space limit), and std::bad_alloc;
    // nothing runs then.
    explicit WorkerThread(std::function<void()> body, std::size_t stackBytes = kWorkerStackBytes);
    // Waits for the thread, unless joined or detached already.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Waits for the thread to end (once).
    void join();
    // Lets the thread run on its own; it is not waited for, and its stack stays
    // mapped for the life of the process (for threads that live as long).
    void detach();

  private:
    void releaseStack();

    pthread_t thread_{};
    bool joinable_ = false;
    void* stack_ = nullptr;  // our own stack and its guard page, when it has one
    std::size_t stackBytes_ = 0;
};

// Starts `count` threads with stacks of `stackBytes` that all run at the same time,
// then ends them: 0 when every one could be had, else the error of the first that
// could not (EAGAIN under RLIMIT_NPROC, ENOMEM when their stacks do not fit). For a
// program about to hand thread creation to a library that waits for ever on a
// thread that did not start.
int TryThreadsAtOnce(int count, std::size_t stackBytes = kWorkerStackBytes) noexcept;

}  // namespace tavrin
