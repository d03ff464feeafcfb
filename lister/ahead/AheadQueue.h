// What stands behind ReadAhead: the queue of folders handed over, the workers that
// read them with a FolderReader each, and the sharing out of a big folder's
// chunks. Internal to read-ahead; see ReadAhead.h for what each call means.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lister/ahead/AheadDiscards.h"
#include "lister/ahead/AheadFolder.h"
#include "lister/ahead/AheadReader.h"
#include "lister/ahead/ReadAhead.h"
#include "lister/ahead/WorkerPacing.h"
#include "lister/thread/AdaptiveMutex.h"
#include "lister/thread/WorkerThread.h"
#include "lister/walk/WalkRules.h"
#include "lister/walk/WalkedFolders.h"

namespace tavrin::detail {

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
    bool nextChunk(TakenFolder& folder, FolderChunk& out, EntryEnumeration& own);
    void release(TakenFolder& folder);
    void drop(TakenFolder& folder);
    void endWorkers();
    bool engaged() const { return pacing_.allowed() > 0; }
    void beginOwnRead() { ownTimer_.begin(); }
    void endOwnRead(std::size_t requests) { paced(ownTimer_.end(requests)); }

  private:
    friend class AheadReader;  // reads folders for the queue, under its lock

    void work(EntryEnumeration& enumeration);
    // The reader of the writer's own enumeration, for the folders and chunks it
    // reads while it waits.
    AheadReader& ownReader(EntryEnumeration& own);
    // Tells the pacing how a task went, and applies what it says.
    void paced(const TaskReport& task);
    // Queues the sub-folders found in a folder being read and gives them to it (an
    // entry of `children` the queue has no room for is emptied: the writer reads
    // that one itself); with `read`, its chunks are shared out from now on, to
    // workers and to the writer. False (nothing queued) when the folder is no
    // longer wanted.
    bool queueFound(AheadFolder& folder, std::vector<std::shared_ptr<AheadFolder>>& children,
                    const std::shared_ptr<SharedRead>& read);
    // A job for the writer while it waits: a chunk of any folder (true), or a
    // queued folder (`other`); false and neither when it is to sleep.
    bool helpLocked(std::shared_ptr<SharedRead>& read, std::size_t& chunk,
                    std::shared_ptr<AheadFolder>& other);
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

    mutable AdaptiveMutex mutex_;
    AdaptiveCondition workAvailable_;
    AdaptiveCondition folderDone_;          // the writer's: its folder, or chunk, is there
    AdaptiveCondition chunkDone_;           // a reader's: the last chunk of its folder is made
    const AheadFolder* awaited_ = nullptr;  // what the writer waits for, while it does
    // Folders waiting for a worker: a heap, the earliest in walking order on top,
    // each with a copy of its position so that ordering needs no pointer chasing.
    struct Queued {
        WalkPosition order;
        std::shared_ptr<AheadFolder> folder;
    };
    std::vector<Queued> queue_;
    std::vector<std::shared_ptr<SharedRead>> reads_;  // folders with chunks nobody took yet
    AheadBudget budget_;
    AheadDiscards discards_;
    // The writer's own, without the lock: what it took and released since it last
    // held the lock, handed over (and out of the budget) the next time it does, or
    // after kReleaseBatch folders. On a warm walk without stats the lock, which
    // every worker takes for every folder, would otherwise cost the writer more
    // than the folders' lines.
    std::vector<std::shared_ptr<AheadFolder>> writerTaken_;
    std::vector<std::vector<FolderChunk>> writerChunks_;
    AheadBudget writerReleased_;
    // Takes the writer's batch into the shared lists and the budget; the workers
    // to wake for the room it gives.
    std::size_t flushWriterLocked();
    std::size_t running_ = 0;  // workers holding a task
    std::size_t idle_ = 0;     // workers waiting for one
    // A worker went to sleep for want of room: woken once the writer has released
    // a quarter of what may be held, not at every folder it releases (each wake-up
    // would cost more than the folder).
    bool roomWanted_ = false;
    // How many may hold a task: changed under the lock, read without it by engaged().
    WorkerPacing pacing_;
    TaskTimer ownTimer_{pacing_};  // the writer's own reads
    // The workers end (endWorkers, or this object goes); a stop request is the
    // stop token's own state, not this.
    std::atomic<bool> workersEnding_ = false;
    std::atomic<int> kept_ = 0;
    std::atomic<bool> keepHandles_ = true;  // false once endWorkers gave them up

    std::vector<std::unique_ptr<EntryEnumeration>> enumerations_;
    std::vector<std::unique_ptr<WorkerThread>> workers_;
    std::unique_ptr<AheadReader> ownReader_;
    EntryEnumeration* ownEnumeration_ = nullptr;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace tavrin::detail
