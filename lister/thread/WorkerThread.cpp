#include "lister/thread/WorkerThread.h"

#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace tavrin {
namespace {

void* RunBody(void* argument) {
    const std::unique_ptr<std::function<void()>> body(
        static_cast<std::function<void()>*>(argument));
    (*body)();
    return nullptr;
}

}  // namespace

WorkerThread::WorkerThread(std::function<void()> body, std::size_t stackBytes) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes =
        (std::max(stackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)) + page - 1) / page *
        page;
    pthread_attr_t attributes;
    const bool haveAttributes = pthread_attr_init(&attributes) == 0;
    const pthread_attr_t* chosen = nullptr;
    if (haveAttributes) {
        // A stack of our own, given back at join: the C library keeps the stacks of
        // its own threads mapped after they end (up to 40 MiB), which a walk that
        // goes on with fewer threads, or alone, needs back.
        void* block = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE,
                           // cppcheck-suppress invalidFunctionArg ; fd -1: MAP_ANONYMOUS
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (block == MAP_FAILED) {
            const int error = errno;
            pthread_attr_destroy(&attributes);
            throw std::system_error(error, std::generic_category(), "thread stack");
        }
        stack_ = block;
        stackBytes_ = bytes + page;
        // The page below the stack stays unmapped-like: an overflow faults there.
        if (mprotect(block, page, PROT_NONE) == 0 &&
            pthread_attr_setstack(&attributes, static_cast<char*>(block) + page, bytes) == 0) {
            chosen = &attributes;
        } else {
            releaseStack();
            // The system's own stack, at our size or else its default: a thread that
            // is too large beats no thread.
            if (pthread_attr_setstacksize(&attributes, bytes) == 0) chosen = &attributes;
        }
    }
    int error = pthread_create(&thread_, chosen, RunBody, owned.get());
    if (error == EINVAL && chosen != nullptr) {
        releaseStack();
        error = pthread_create(&thread_, nullptr, RunBody, owned.get());
    }
    if (haveAttributes) pthread_attr_destroy(&attributes);
    if (error != 0) {
        releaseStack();
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    static_cast<void>(owned.release());  // the thread's now: RunBody deletes it
    joinable_ = true;
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join() {
    if (!joinable_) return;
    pthread_join(thread_, nullptr);
    joinable_ = false;
    releaseStack();
}

void WorkerThread::detach() {
    if (!joinable_) return;
    pthread_detach(thread_);
    joinable_ = false;
    stack_ = nullptr;  // in use until the thread ends, which nobody waits for
}

void WorkerThread::releaseStack() {
    if (stack_ != nullptr) munmap(stack_, stackBytes_);
    stack_ = nullptr;
}

int TryThreadsAtOnce(int count, std::size_t stackBytes) noexcept {
    std::mutex guard;
    std::condition_variable ended;
    bool release = false;
    int error = 0;
    std::vector<std::unique_ptr<WorkerThread>> threads;
    try {
        // Reserved first: a push_back that threw would destroy, and so join, a
        // thread that waits for the release.
        threads.reserve(static_cast<std::size_t>(count));
        // Each waits until all are made, so that they are alive at once.
        for (int i = 0; i < count; ++i) {
            threads.push_back(std::make_unique<WorkerThread>(
                [&] {
                    std::unique_lock lock(guard);
                    ended.wait(lock, [&] { return release; });
                },
                stackBytes));
        }
    } catch (const std::system_error& e) {
        error = e.code().value();
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    {
        const std::lock_guard lock(guard);
        release = true;
    }
    ended.notify_all();
    for (const auto& thread : threads) thread->join();
    return error;
}

}  // namespace tavrin
