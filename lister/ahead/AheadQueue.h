// What stands behind ReadAhead: the queue of folders handed over, the workers that
// read them with a FolderReader each, and the sharing out of a big folder's
// chunks. Internal to read-ahead; see ReadAhead.h for what each call means.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lister/ahead/AheadFolder.h"
#include "lister/ahead/ReadAhead.h"
#include "lister/ahead/WorkerPacing.h"
#include "lister/read/FolderReader.h"
#include "lister/thread/WorkerThread.h"
#include "lister/walk/WalkRules.h"
#include "lister/walk/WalkedFolders.h"

namespace tavrin::detail {

// A folder being made into lines, its chunks shared out to any thread that takes
// one (a big folder's, through AheadQueue::reads_). The thread that read the
// folder keeps its handle open and waits until every chunk is done before it lets
// go of this object's contents.
struct SharedRead {
    explicit SharedRead(const WalkRules& rules) : reader(rules) {}
    FolderReader reader;
    std::vector<FolderChunk> chunks;  // one per chunk of the reader, made in place
    WalkPosition order;               // the folder's walking position

    // Guarded by the read-ahead lock:
    std::size_t taken = 0;  // chunks handed out
    std::size_t done = 0;   // chunks finished
    bool failed = false;    // a chunk ran out of memory
    bool cut = false;       // a chunk was cut short by a stop
};

class AheadQueue {
  public:
    AheadQueue(const ReadAheadSettings& settings, const WalkRules& rules,
               const LockedWalkedFolders& walked, EntryEnumeration& enumeration,
               std::stop_token stop);
    ~AheadQueue();
    AheadQueue(const AheadQueue&) = delete;
    AheadQueue& operator=(const AheadQueue&) = delete;

    bool active() const { return !workers_.empty(); }
    std::vector<AheadTicket> queueChildren(const std::string& folderPath, const WalkPosition& order,
                                           int depth, const std::vector<std::string>& names,
                                           std::size_t firstIndex);
    TakenFolder take(AheadTicket ticket, EntryEnumeration& own);
    void release(TakenFolder& folder);
    void drop(TakenFolder& folder);
    void endWorkers();
    bool engaged() const { return pacing_.allowed() > 0; }
    void paced(WorkerPacing::Clock::time_point began, std::size_t requests);

  private:
    void work(EntryEnumeration& enumeration);
    void readOne(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder);
    // Reads the open folder in `handle` (to be entered): its names first, its
    // sub-folders queued at once, then its entries examined and their lines made
    // (shared out to idle workers when there are many). True when the folder is
    // read (its results are then in place, state kRead); false when cut short by a
    // stop or no longer wanted; may throw. May take the handle over to keep it for
    // the sub-folders.
    bool readOpen(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder,
                  HandleGuard& handle, const FolderIdentity& identity,
                  WorkerPacing::Clock::time_point began);
    // Queues the sub-folders found in a folder being read and gives them to it (an
    // entry of `children` the queue has no room for is emptied: the writer reads
    // that one itself); false (nothing queued) when the folder is no longer wanted.
    bool queueFound(AheadFolder& folder, std::vector<std::shared_ptr<AheadFolder>>& children);
    // Makes chunk `chunk` of `read` with `enumeration`; `shared`: other threads may
    // work on `read` too (its counts are then locked).
    void makeChunk(EntryEnumeration& enumeration, SharedRead& read, std::size_t chunk, bool shared);
    // Takes the next chunk of `read` (any folder's when null); false when none is left.
    bool takeChunkLocked(std::shared_ptr<SharedRead>& read, std::size_t& chunk);
    std::shared_ptr<AheadFolder> popLocked();
    void pushLocked(std::shared_ptr<AheadFolder> folder);
    // How many sleeping workers to wake for `tasks` new tasks; wake wakes them.
    std::size_t wakeableLocked(std::size_t tasks) const;
    void wake(std::size_t workers);
    // Whether work should end now: a stop was requested, or the workers end.
    bool quitting() const;
    bool roomLocked() const;
    bool workForWorkerLocked() const;

    const ReadAheadSettings settings_;
    const WalkRules rules_;
    const LockedWalkedFolders& walked_;
    const std::stop_token stop_;
    const std::function<bool()> goOn_;  // !quitting(), as the reader asks it

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable folderDone_;
    std::condition_variable chunkDone_;
    // Folders waiting for a worker: a heap, the earliest in walking order on top,
    // each with a copy of its position so that ordering needs no pointer chasing.
    struct Queued {
        WalkPosition order;
        std::shared_ptr<AheadFolder> folder;
    };
    std::vector<Queued> queue_;
    std::vector<std::shared_ptr<SharedRead>> reads_;  // folders with chunks nobody took yet
    AheadBudget budget_;
    std::size_t running_ = 0;  // workers holding a task
    std::size_t idle_ = 0;     // workers waiting for one
    // How many may hold a task: changed under the lock, read without it by engaged().
    WorkerPacing pacing_;
    // The workers end (endWorkers, or this object goes); a stop request is the
    // stop token's own state, not this.
    std::atomic<bool> workersEnding_ = false;
    std::atomic<int> kept_ = 0;
    std::atomic<bool> keepHandles_ = true;  // false once endWorkers gave them up

    std::vector<std::unique_ptr<EntryEnumeration>> enumerations_;
    std::vector<std::unique_ptr<WorkerThread>> workers_;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace tavrin::detail
