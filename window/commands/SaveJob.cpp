#include "window/commands/SaveJob.h"

#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {

// Everything the worker touches; it holds it as long as it runs, so the job may
// go at any time.
struct SaveJob::State {
    std::mutex mutex;
    SaveJob* owner = nullptr;  // null once the job is gone (guarded by mutex)
    WriteOutcome outcome;      // how the work ended (guarded by mutex)
    std::stop_source stop;
    JobProgress progress;
};

// The jobs' threads still running, abandoned ones included.
struct SaveJob::Jobs {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::shared_ptr<State>> running;
};

SaveJob::Jobs& SaveJob::jobs() {
    // Never destroyed: a thread held by the kernel may end while the program's
    // statics are torn down.
    static Jobs* const all = new Jobs;
    return *all;
}

SaveJob::Work SaveJob::Saving(std::string path, std::string expectedTarget,
                              std::function<ContentWriter(JobProgress&, std::stop_token)> content) {
    return [path = std::move(path), expected = std::move(expectedTarget),
            content = std::move(content)](JobProgress& progress, std::stop_token stop) {
        return WriteSaveFile(path, content(progress, std::move(stop)), expected);
    };
}

SaveJob::SaveJob(Work work, QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {
    state_->owner = this;
    Jobs& all = jobs();
    {
        const std::lock_guard lock(all.mutex);
        all.running.push_back(state_);
    }
    try {
        std::thread(&SaveJob::Run, state_, std::move(work)).detach();
    } catch (...) {
        const std::lock_guard lock(all.mutex);
        all.running.pop_back();
        state_->owner = nullptr;
        throw;
    }
}

SaveJob::~SaveJob() {
    const std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
}

void SaveJob::cancel() { state_->stop.request_stop(); }

void SaveJob::takeOutcome() {
    WriteOutcome outcome;
    {
        const std::lock_guard lock(state_->mutex);
        outcome = state_->outcome;
    }
    running_ = false;
    emit finished(outcome);
}

qint64 SaveJob::done() const { return state_->progress.done.load(std::memory_order_relaxed); }

qint64 SaveJob::total() const { return state_->progress.total.load(std::memory_order_relaxed); }

void SaveJob::Run(std::shared_ptr<State> state, Work work) {
    WriteOutcome outcome;
    try {
        outcome = work(state->progress, state->stop.get_token());
    } catch (const std::bad_alloc&) {
        outcome.error = ENOMEM;
    } catch (...) {
        outcome.error = EIO;
    }
    // What the work held (the listing, a printer) goes before the count does.
    work = nullptr;
    {
        const std::lock_guard lock(state->mutex);
        state->outcome = std::move(outcome);
        // Told while the job is known to live (its destructor takes the lock); the
        // event loop drops the call if the job goes before it runs. Called by name,
        // so that no data of ours rides in the toolkit's queue: the outcome is read
        // under the lock.
        if (state->owner)
            QMetaObject::invokeMethod(state->owner, "takeOutcome", Qt::QueuedConnection);
    }
    Jobs& all = jobs();
    const std::lock_guard lock(all.mutex);
    all.running.erase(std::find(all.running.begin(), all.running.end(), state));
    // Nothing of this job may outlive the count: the program may end once it is 0.
    state.reset();
    all.ended.notify_all();
}

bool SaveJob::WaitForAll(std::chrono::milliseconds stalled) {
    constexpr auto kLook = std::chrono::milliseconds(50);
    Jobs& all = jobs();
    std::unique_lock lock(all.mutex);
    qint64 lastDone = -1;
    auto lastMove = std::chrono::steady_clock::now();
    for (;;) {
        if (all.running.empty()) return true;
        qint64 done = 0;
        for (const auto& state : all.running) done += state->progress.done.load();
        const auto now = std::chrono::steady_clock::now();
        if (done != lastDone) {
            lastDone = done;
            lastMove = now;
        } else if (now - lastMove >= stalled) {
            return false;
        }
        all.ended.wait_for(lock, kLook);
    }
}

int SaveJob::RunningThreads() {
    const std::lock_guard lock(jobs().mutex);
    return static_cast<int>(jobs().running.size());
}

}  // namespace tavrin
