#include "window/settings/SettingsWriter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "window/settings/RememberedSettings.h"

namespace tavrin {
namespace {

std::atomic<int> runningThreads{0};

}  // namespace

// Shared by the window's side and the thread, which may outlive the writer.
struct SettingsWriter::State {
    const QString path;
    const std::size_t mostRecent;

    std::mutex mutex;
    std::condition_variable work;  // a snapshot was handed over, or the writer is gone
    std::condition_variable done;  // a snapshot was dealt with
    std::optional<SettingsSnapshot> waiting;
    std::uint64_t handed = 0;  // snapshots handed over so far
    std::uint64_t dealt = 0;   // of those, the last one dealt with
    bool threadRunning = false;
    bool closing = false;
    // The thread's (or the saving caller's) own, under the mutex between saves:
    RecentChanges unsaved;  // changes of the recent folders not in the file yet
    QString lastProblem;    // told once while it stays the same

    State(QString p, std::size_t most) : path(std::move(p)), mostRecent(most) {}

    // Saves the waiting snapshot, the lock let go of meanwhile.
    void saveWaiting(std::unique_lock<std::mutex>& lock) {
        SettingsSnapshot snapshot = std::move(*waiting);
        waiting.reset();
        const std::uint64_t ticket = handed;
        unsaved.add(snapshot.changes);
        const RecentChanges changes = unsaved;
        lock.unlock();
        SaveOutcome outcome;
        try {
            outcome = SaveSettings(path, snapshot, changes, mostRecent);
        } catch (const std::exception& error) {
            outcome.problem = QStringLiteral("cannot save the settings: %1")
                                  .arg(QString::fromLocal8Bit(error.what()));
        }
        lock.lock();
        if (outcome.saved) unsaved = RecentChanges{};
        const bool tell = !outcome.problem.isEmpty() && outcome.problem != lastProblem;
        lastProblem = outcome.problem;
        if (tell) {
            lock.unlock();
            ReportSettingsProblem(outcome.problem);
            lock.lock();
        }
        dealt = ticket;
        done.notify_all();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return waiting.has_value() || closing; });
            if (closing) break;
            saveWaiting(lock);
        }
        threadRunning = false;
        --runningThreads;
    }

    // Starts the thread unless it runs; false when none can be had.
    bool startThread(std::shared_ptr<State> self) {
        if (threadRunning) return true;
        try {
            ++runningThreads;
            threadRunning = true;
            std::thread([state = std::move(self)] { state->run(); }).detach();
            return true;
        } catch (const std::system_error&) {
            threadRunning = false;
            --runningThreads;
            return false;
        }
    }
};

SettingsWriter::SettingsWriter(QString path, std::size_t mostRecent)
    : state_(std::make_shared<State>(std::move(path), mostRecent)) {}

SettingsWriter::~SettingsWriter() {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->waiting.reset();
    state_->work.notify_all();
}

void SettingsWriter::save(SettingsSnapshot snapshot) {
    const std::lock_guard lock(state_->mutex);
    if (state_->waiting) {
        RecentChanges changes = std::move(state_->waiting->changes);
        changes.add(snapshot.changes);
        snapshot.changes = std::move(changes);
    }
    state_->waiting = std::move(snapshot);
    ++state_->handed;
    if (state_->startThread(state_)) state_->work.notify_all();
}

bool SettingsWriter::waitUntilSaved(std::chrono::milliseconds deadline) {
    std::unique_lock lock(state_->mutex);
    const std::uint64_t target = state_->handed;
    if (!state_->startThread(state_)) {
        // No thread: the caller is the only one at the file.
        while (state_->waiting) state_->saveWaiting(lock);
        return true;
    }
    state_->work.notify_all();
    return state_->done.wait_for(lock, deadline,
                                 [this, target] { return state_->dealt >= target; });
}

int SettingsWriter::RunningThreads() { return runningThreads.load(); }

}  // namespace tavrin
