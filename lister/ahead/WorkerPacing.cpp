#include "lister/ahead/WorkerPacing.h"

#include <sys/resource.h>

#include <algorithm>
#include <utility>

namespace tavrin::detail {

ThreadUsage CurrentThreadUsage() noexcept {
    struct rusage usage {};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return {};
    const auto micro = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return {micro(usage.ru_utime) + micro(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

WorkerPacing::WorkerPacing(std::size_t atFirst, Now now, Usage usage)
    : atFirst_(atFirst), now_(std::move(now)), usage_(std::move(usage)) {}

void WorkerPacing::start(std::size_t workers) {
    workers_ = workers;
    allowed_.store(std::min(workers, atFirst_), std::memory_order_relaxed);
}

WorkerPacing::Clock::duration WorkerPacing::slowAfter(std::size_t requests) {
    // (No 200us literals: cppcheck 2.10 cannot read them and would skip this file.)
    using std::chrono::microseconds;
    return microseconds(200) + microseconds(20) * static_cast<long>(requests);
}

int WorkerPacing::told(const TaskReport& task) {
    const Clock::duration limit = slowAfter(task.requests);
    const bool slow = task.took > limit;
    if (slow && !task.sampled) return 0;
    // Waited: most of the time off the processor, asleep in the kernel rather than
    // preempted.
    const bool waited = slow && task.took - task.usage.processor > limit &&
                        task.usage.voluntary > task.usage.involuntary;
    // One slow task says little, so what counts is the share of recent tasks that
    // waited, in 1/1024ths, each task weighing 1/16.
    const int share = waitingShare_.load(std::memory_order_relaxed);
    const int share2 = share + ((waited ? 1024 : 0) - share) / 16;
    waitingShare_.store(share2, std::memory_order_relaxed);
    if (waited && share2 > 256) return +1;
    if (!waited && share2 < 64 && quickTasks_.fetch_add(1, std::memory_order_relaxed) % 64 == 63) {
        return -1;
    }
    return 0;
}

bool WorkerPacing::apply(int change) {
    const std::size_t allowed = allowed_.load(std::memory_order_relaxed);
    if (change > 0 && allowed < workers_) {
        allowed_.store(allowed + 1, std::memory_order_relaxed);
        return true;
    }
    if (change < 0 && allowed > atFirst_) {
        allowed_.store(allowed - 1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void TaskTimer::begin() {
    sampling_ = sampleNext_ || ++count_ % 16 == 0;
    sampleNext_ = false;
    if (sampling_) before_ = pacing_.usage();
    began_ = pacing_.now();
}

TaskReport TaskTimer::end(std::size_t requests) {
    TaskReport task;
    task.took = pacing_.now() - began_;
    task.requests = requests;
    task.sampled = sampling_;
    if (sampling_) {
        const ThreadUsage after = pacing_.usage();
        task.usage = {after.processor - before_.processor, after.voluntary - before_.voluntary,
                      after.involuntary - before_.involuntary};
    }
    // After a slow task the next is measured whole: on a share every task is.
    sampleNext_ = task.took > WorkerPacing::slowAfter(requests);
    return task;
}

}  // namespace tavrin::detail
