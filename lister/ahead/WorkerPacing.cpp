#include "lister/ahead/WorkerPacing.h"

#include <algorithm>
#include <utility>

namespace tavrin::detail {

WorkerPacing::WorkerPacing(std::size_t atFirst, Now now)
    : atFirst_(atFirst), now_(std::move(now)) {}

void WorkerPacing::start(std::size_t workers) {
    workers_ = workers;
    allowed_.store(std::min(workers, atFirst_), std::memory_order_relaxed);
}

int WorkerPacing::told(Clock::time_point began, std::size_t requests) {
    using std::chrono::microseconds;
    // One slow task says little (the thread may just have lost its core for a
    // while), so what counts is the share of recent tasks that waited, in
    // 1/1024ths, each task weighing 1/16. (No 200us literals: cppcheck 2.10 cannot
    // read them and would skip this file.)
    const bool waited = now_() - began > microseconds(200) + microseconds(20) * requests;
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

}  // namespace tavrin::detail
