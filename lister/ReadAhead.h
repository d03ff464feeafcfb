// Worker threads that open and read folders ahead of the walk, in the order the
// walk will need them, so that many requests are in flight on slow file systems.
// The walk itself (the writer) still makes every decision and gives every line:
// what a worker read is only a cache of what the writer would have read, made by
// the same WalkRules. The writer hands folders over (queueChildren) and takes each
// back as a value (take); how a folder is kept meanwhile is private to this unit.
//
// A folder handed over goes through these states (ReadAheadInternal.h), each set
// only by ReadAhead::moveLocked, under the read-ahead lock:
//
// | state       | set by                                 | who owns the folder's fields then    |
// |-------------|----------------------------------------|--------------------------------------|
// | kQueued     | queueChildren / a reader queueing the  | nobody reads them but the queue; the |
// |             | sub-folders it found                   | kept parent handle is the queue's    |
// | kReading    | a worker (or the writer in take) that  | the reader: the parent handle, and   |
// |             | popped it                              | `children` (set under the lock, so   |
// |             |                                        | that a drop can cancel them)         |
// | kRead       | its reader, with every result field    | the lock: lines, sub-folders, errors |
// | kNotToEnter | its reader: walked already, or another | the lock: its identity               |
// |             | device (asked of WalkRules)            |                                      |
// | kLeft       | its reader, when it gave up (a failure,| nothing left to own                  |
// |             | a stop): the writer reads it itself    |                                      |
// | kTaken      | take, which moves every result field   | the writer, as a TakenFolder value   |
// |             | out under the lock                     |                                      |
// | kCancelled  | drop of an ancestor (the writer will   | nothing: results are cleared, its    |
// |             | never need it)                         | children cancelled too               |
//
// Fixed before a folder is queued and read by anyone: its parent path, name, walking
// position and depth. A reader that finds its folder no longer kReading at the end
// (taken or cancelled meanwhile) throws its results away.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lister/EntryEnumeration.h"
#include "lister/ListFolder.h"
#include "lister/Listing.h"
#include "lister/WalkRules.h"
#include "lister/WalkedFolders.h"
#include "lister/WorkerThread.h"

namespace tavrin::detail {

// A folder handle a worker kept open after reading the folder, so that its
// sub-folders are opened by name from it (one request each) rather than by their
// whole paths (one request per name on the way, where nothing is cached). Closed
// when the last sub-folder that needs it is done with it.
class KeptHandle {
  public:
    KeptHandle(EntryEnumeration& owner, int handle, std::atomic<int>& kept)
        : owner_(owner), handle_(handle), kept_(kept) {}
    ~KeptHandle() {
        owner_.closeFolder(handle_);
        kept_.fetch_sub(1, std::memory_order_relaxed);
    }
    KeptHandle(const KeptHandle&) = delete;
    KeptHandle& operator=(const KeptHandle&) = delete;
    int get() const { return handle_; }

  private:
    EntryEnumeration& owner_;
    int handle_;
    std::atomic<int>& kept_;
};

// Where a folder comes in walking order: the child numbers on its way from the
// start folder, 16 bits each, the first level in the top bits of words[0]; a number
// past 0xFFFF counts as 0xFFFF and levels past kPositionLevels are not told apart.
// It only decides which folder the workers read first (the writer keeps the order
// whatever they do), so being exact near the top is enough; comparing it costs a
// few word compares, not a walk down two lists.
inline constexpr std::size_t kPositionLevels = 32;
struct WalkPosition {
    std::array<std::uint64_t, kPositionLevels / 4> words{};
    std::uint32_t levels = 0;
    friend bool operator<(const WalkPosition& a, const WalkPosition& b) {
        return a.words < b.words;
    }
};
// The position of child number `index` of the folder at `parent`.
WalkPosition ChildPosition(const WalkPosition& parent, std::size_t index);

// Packs `line` at the end of `out`; NextLine gives the line packed at `at` and moves
// `at` past it.
void PackLine(std::string& out, std::string_view line);
std::string_view NextLine(const std::string& in, std::size_t& at);

struct AheadFolder;
enum class AheadState : std::uint8_t;

// A folder handed to read-ahead, as the writer keeps it among the sub-folders it
// still has to walk; empty when the writer reads that folder itself.
class AheadTicket {
  public:
    AheadTicket() = default;
    AheadTicket(AheadTicket&&) = default;
    AheadTicket& operator=(AheadTicket&&) = default;
    AheadTicket(const AheadTicket&) = delete;  // one holder: it is taken back once
    AheadTicket& operator=(const AheadTicket&) = delete;
    explicit operator bool() const { return folder_ != nullptr; }
    // Its place in walking order (not empty).
    const WalkPosition& order() const;

  private:
    friend class ReadAhead;
    explicit AheadTicket(std::shared_ptr<AheadFolder> folder) : folder_(std::move(folder)) {}
    std::shared_ptr<AheadFolder> folder_;
};

// A sub-folder still to walk: its name and what read-ahead has of it.
struct AheadSubFolder {
    std::string name;
    AheadTicket ahead;
};

// An entry of a folder read ahead that could not be examined: its name and the errno.
struct EntryFailure {
    std::string name;
    int error = 0;
};

// What the writer gets back for a folder it handed over (see ReadAhead::take).
struct TakenFolder {
    enum class Outcome {
        kRead,        // read: identity, lines, sub-folders and error are set
        kNotToEnter,  // opened and found walked already or on another device: identity set
        kLeft,        // not read: the writer reads it itself (through `via` when set)
    };
    Outcome outcome = Outcome::kLeft;
    FolderIdentity identity;
    std::vector<std::string> lines;  // the lines of its shown entries, packed (see NextLine)
    std::vector<AheadSubFolder> subFolders;   // to walk, in the order met
    std::vector<EntryFailure> failedEntries;  // in the order of its lines
    int error = 0;                            // errno that ended the read
    std::shared_ptr<KeptHandle> via;          // kLeft: its parent's handle kept by a worker
    WalkPosition order;                       // its place in walking order
    std::size_t bytes = 0;                    // counted against the read-ahead bound until released
};

inline constexpr int kMaxKeptHandles = kMaxKeptFolderHandles;
inline constexpr std::size_t kMaxAheadEntries = kMaxReadAheadEntries;

// Entries examined by one thread at a time: a big folder's are shared out in pieces
// this size, so that on a slow file system its stats overlap.
inline constexpr std::size_t kExamineChunk = 32;

struct ReadAheadSettings {
    int threads = 2;  // workers started
    // Workers that may hold a task at once to begin with: more only while tasks are
    // seen waiting on the file system (a share, a cold disk); on a warm local disk
    // more threads than cores only take turns. With 0 none works until then, and
    // the writer walks alone (see engaged).
    int runningAtFirst = 2;
    std::size_t maxFolders = 1024;    // folders read and not yet released
    std::size_t maxBytes = 2u << 20;  // their lines and names
    std::size_t maxQueued = 4096;     // folders waiting for a worker
    int maxKeptHandles = 0;           // handles of read folders kept for their sub-folders
                                      // and for sharing out their entries, at most
                                      // kMaxKeptHandles
};

struct Examination;

class ReadAhead {
  public:
    // Starts the workers; each gets its own enumeration from `enumeration.forWorker()`
    // (none start when it gives nullptr; see active()). Workers read folders as
    // `rules` say, and skip the folders in `walked` (the writer's set, which must
    // outlive this object). A stop request through `stop` ends their work early.
    ReadAhead(const ReadAheadSettings& settings, const WalkRules& rules,
              const LockedWalkedFolders& walked, EntryEnumeration& enumeration,
              std::stop_token stop);
    // Stops the workers and waits for them; every handle of theirs is closed by then.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether workers run (they never start again once ended: see endWorkers).
    bool active() const { return !workers_.empty(); }

    // A folder the writer read itself had these sub-folders (names, in order, the
    // first being its sub-folder number `firstIndex`): queues one folder per name and
    // gives one ticket each (empty where the path is too long to open by path, or
    // too many wait). `order` and `depth` are the folder's own (depth 1: the start
    // folder).
    std::vector<AheadTicket> queueChildren(const std::string& folderPath, const WalkPosition& order,
                                           int depth, const std::vector<std::string>& names,
                                           std::size_t firstIndex = 0);

    // Takes a handed-over folder back: waits while a worker reads it (doing a
    // worker's job meanwhile), and reads it right here with `own` (the caller's
    // enumeration, not in a read) when no worker has started on it. Gives kLeft
    // once the workers end or a stop is requested. A kRead folder counts against the
    // read-ahead bound until it is given to release or drop.
    TakenFolder take(AheadTicket ticket, EntryEnumeration& own);

    // The writer is done with the lines of a folder taken as kRead; its sub-folders
    // stay handed over.
    void release(TakenFolder& folder);
    // The writer will not enter a folder taken as kRead (walked already, another
    // device): everything read or queued below it is cancelled.
    void drop(TakenFolder& folder);

    // Ends the workers for good (descriptors ran out and the writer needs them) and
    // lets go of every handle kept for a queued folder; folders read stay usable,
    // the others are left to the writer.
    void endWorkers();

    // Whether any worker may work now: when not, the writer reads its folders itself
    // and queues nothing (see paced, which it tells how long its reads took).
    bool engaged() const;

    // Told how long a task of `requests` file system requests took since `began`:
    // lets one more worker work when it waited on the file system, one fewer after
    // many tasks in a row that did not.
    void paced(std::chrono::steady_clock::time_point began, std::size_t requests);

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
                  std::chrono::steady_clock::time_point began);
    // Queues the sub-folders found in a folder being read and gives them to it (an
    // entry of `children` the queue has no room for is emptied: the writer reads
    // that one itself); false (nothing queued) when the folder is no longer wanted.
    bool queueFound(AheadFolder& folder, std::vector<std::shared_ptr<AheadFolder>>& children);
    // Examines chunk `chunk` of `exam` with `enumeration` and makes its lines;
    // `shared`: other threads may work on `exam` too (its counts are then locked).
    void examineChunk(EntryEnumeration& enumeration, Examination& exam, std::size_t chunk,
                      bool shared);
    // Takes the next chunk of `exam` (any folder's when null); false when none is left.
    bool takeChunkLocked(std::shared_ptr<Examination>& exam, std::size_t& chunk);
    std::shared_ptr<AheadFolder> popLocked();
    void pushLocked(std::shared_ptr<AheadFolder> folder);
    // How many sleeping workers to wake for `tasks` new tasks; wake wakes them.
    std::size_t wakeableLocked(std::size_t tasks) const;
    void wake(std::size_t workers);
    // The one place a folder's state changes (see the table above).
    static void moveLocked(AheadFolder& folder, AheadState to);
    TakenFolder takenLocked(AheadFolder& folder);
    void cancelLocked(AheadFolder& folder);
    void cancelChildrenLocked(AheadFolder& folder);
    void forgetLocked(std::size_t bytes);
    // Whether work should end now: a stop was requested, or the workers end.
    bool quitting() const;
    bool roomLocked() const;
    bool workForWorkerLocked() const;

    const ReadAheadSettings settings_;
    const WalkRules rules_;
    const LockedWalkedFolders& walked_;
    const std::stop_token stop_;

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
    std::vector<std::shared_ptr<Examination>> exams_;  // folders with chunks nobody took yet
    std::size_t readFolders_ = 0;
    std::size_t readBytes_ = 0;
    std::size_t running_ = 0;  // workers holding a task
    std::size_t idle_ = 0;     // workers waiting for one
    // How many may: changed under the lock, read without it by engaged().
    std::atomic<std::size_t> allowed_ = 1;
    std::atomic<int> waitingShare_ = 0;  // of recent tasks that waited, in 1/1024ths
    std::atomic<int> quickTasks_ = 0;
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
