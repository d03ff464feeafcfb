// Worker threads that open and read folders ahead of the walk, in the order the
// walk will need them, so that many requests are in flight on slow file systems.
// The walk itself (the writer) still makes every decision and gives every line:
// what a worker read is only a cache of what the writer would have read.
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

namespace tavrin::detail {

// What a read ahead folder is, on its way from queued to taken by the writer.
enum class AheadState : std::uint8_t {
    kQueued,      // waiting for a worker
    kReading,     // a worker has it
    kRead,        // entries (and maybe an error) ready
    kIdentified,  // opened and known, but not read: walked already, or on another device
    kLeft,        // not read; the writer reads it itself
    kCancelled,   // the writer will never need it
};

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

// One folder the walk may need. Everything but `state` and what the state makes
// ready is fixed before the folder is queued.
struct AheadFolder {
    std::shared_ptr<const std::string> parentPath;  // one copy for all its siblings
    std::shared_ptr<KeptHandle> parentHandle;       // null: opened by its whole path
    std::string name;
    WalkPosition order;  // its place in walking order
    int depth = 0;       // 1 for the start folder's own entries

    // Guarded by the read-ahead lock:
    AheadState state = AheadState::kQueued;
    FolderIdentity identity;              // from kRead or kIdentified
    std::vector<std::string> lines;       // kRead: the lines of its shown entries, in walking
                                          // order, packed (see NextLine) in pieces
    int error = 0;                        // errno that ended the read, or of an entry
    std::vector<std::string> subFolders;  // its sub-folders to walk, in the order met
    // One per sub-folder: what the workers do with it (null: the writer reads it).
    // Filled as soon as the folder's names are read, before its entries are examined.
    std::vector<std::shared_ptr<AheadFolder>> children;
    std::size_t bytes = 0;  // counted against the read-ahead bound
};

// Packs `line` at the end of `out`; NextLine gives the line packed at `at` and moves
// `at` past it.
void PackLine(std::string& out, std::string_view line);
std::string_view NextLine(const std::string& in, std::size_t& at);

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
    std::size_t maxFolders = 1024;    // folders read and not yet taken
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
    // (none start when it gives nullptr; see active()). `walked` is the writer's set,
    // shared under this object's lock (see insertWalked).
    ReadAhead(const ReadAheadSettings& settings, const WalkRules& rules,
              EntryEnumeration& enumeration, std::stop_token stop);
    // Stops the workers and waits for them; every handle of theirs is closed by then.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    bool active() const { return !workers_.empty(); }

    // A folder the writer read itself had these sub-folders (names, in order, the
    // first being its sub-folder number `firstIndex`): makes one AheadFolder per name
    // (null where the path is too long to open by path, or too many wait) and queues
    // them. `order` is the folder's own walking position.
    std::vector<std::shared_ptr<AheadFolder>> queueChildren(const std::string& folderPath,
                                                            const WalkPosition& order, int depth,
                                                            const std::vector<std::string>& names,
                                                            std::size_t firstIndex = 0);

    // Waits while a worker reads `folder`, then gives its state: kRead or
    // kIdentified (the writer then owns it: see release and drop), or kLeft (the
    // writer reads it itself). A folder no worker has started on is read right here,
    // with `own` (the caller's enumeration, not in a read), the workers helping to
    // examine its entries. `via` gets the handle kept for opening it by name, when
    // there is one and the folder is left to the writer.
    AheadState take(const std::shared_ptr<AheadFolder>& folder, EntryEnumeration& own,
                    std::shared_ptr<KeptHandle>& via);

    // The writer is done with a folder it took in state kRead: its bytes no longer count.
    void release(AheadFolder& folder);
    // The writer will not enter `folder` (walked already, another device): it and
    // everything read or queued below it are cancelled.
    void drop(AheadFolder& folder);

    // Ends the workers for good and lets go of every handle kept for a queued
    // folder (descriptors ran out and the writer needs them); folders read stay
    // usable, the others are left to the writer.
    void stopWorkers();

    // The writer's set of walked folders, read by the workers under the lock.
    bool insertWalked(const FolderIdentity& id);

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
    // (shared out to idle workers when there are many). Gives kRead (ready in
    // `folder`) or kLeft (cut short by a stop, or no longer wanted); may throw.
    // May take the handle over to keep it for the sub-folders.
    AheadState readOpen(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder,
                        HandleGuard& handle, const FolderIdentity& identity,
                        std::chrono::steady_clock::time_point began);
    // Gives a folder being read its children and queues them; false (nothing queued)
    // when the writer no longer waits for it.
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
    void cancelLocked(AheadFolder& folder);
    bool stopping() const;
    bool roomLocked() const;
    bool workForWorkerLocked() const;

    const ReadAheadSettings settings_;
    const WalkRules rules_;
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
    std::atomic<bool> ending_ = false;
    std::atomic<int> kept_ = 0;
    std::atomic<bool> keepHandles_ = true;  // false once stopWorkers gave them up
    WalkedFolders walked_;

    std::vector<std::unique_ptr<EntryEnumeration>> enumerations_;
    std::vector<std::thread> workers_;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace tavrin::detail
