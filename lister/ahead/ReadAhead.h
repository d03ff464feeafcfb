// Worker threads that open and read folders ahead of the walk, in the order the
// walk will need them, so that many requests are in flight on slow file systems.
// The walk itself (the writer) still makes every decision and gives every line:
// what a worker read is only a cache of what the writer would have read, made by
// the same WalkRules through the same FolderReader. The writer hands folders over
// (queueChildren) and takes each back as a value (take). This header is all the
// writer sees; how folders are queued and kept meanwhile is AheadQueue's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "lister/read/FolderChunk.h"

namespace tavrin::detail {

class WalkRules;
class LockedWalkedFolders;
class AheadQueue;
struct AheadFolder;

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

  private:
    friend class AheadQueue;
    friend struct AheadFolder;
    explicit AheadTicket(std::shared_ptr<AheadFolder> folder) : folder_(std::move(folder)) {}
    std::shared_ptr<AheadFolder> folder_;
};

// A sub-folder still to walk: its name and what read-ahead has of it.
struct AheadSubFolder {
    std::string name;
    AheadTicket ahead;
};

// What the writer gets back for a folder it handed over (see ReadAhead::take).
struct TakenFolder {
    enum class Outcome {
        kRead,        // read: identity, chunks, sub-folders and error are set
        kNotToEnter,  // opened and found walked already or on another device: identity set
        kLeft,        // not read: the writer reads it itself (through `via` when set)
        kLines,       // its names are read and its entries being examined: identity set,
                      // its chunks come one by one (ReadAhead::nextChunk), then the rest
    };
    Outcome outcome = Outcome::kLeft;
    FolderIdentity identity;
    std::vector<FolderChunk> chunks;  // its lines and failures, in its order; the
                                      // first `given` were given by nextChunk
    std::size_t given = 0;
    std::vector<AheadSubFolder> subFolders;  // to walk, in its order
    int error = 0;                           // errno that ended the read
    std::shared_ptr<KeptHandle> via;         // kLeft: its parent's handle kept by a worker
    WalkPosition order;                      // its place in walking order
    std::size_t bytes = 0;                   // counted against the read-ahead bound until released
    std::shared_ptr<AheadFolder> coming;     // kLines: the folder whose chunks come
};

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
                                      // kMaxKeptFolderHandles
};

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
    bool active() const;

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
    // enumeration, not in a read) when no worker has started on it. A folder of
    // several chunks whose entries are being examined comes as kLines: its lines
    // are then taken chunk by chunk as they are made (nextChunk), so that the first
    // ones show before the folder is done. Gives kLeft once the workers end or a
    // stop is requested. A kRead folder counts against the read-ahead bound until
    // it is given to release or drop.
    TakenFolder take(AheadTicket ticket, EntryEnumeration& own);

    // The next chunk of a folder taken as kLines, into `out` (its room swapped for
    // the chunk's): waits until it is made, making it here with `own` when nobody
    // has started on it. False once every chunk was given: `folder` is then kRead
    // (its `given` first chunks empty, its sub-folders and error set), or kLeft when
    // a stop was requested. Throws std::bad_alloc when the worker reading it ran out
    // of memory after chunks were given (the walk then goes on as with one thread).
    bool nextChunk(TakenFolder& folder, FolderChunk& out, EntryEnumeration& own);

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

    // The writer reads a folder itself from now (beginOwnRead) until it has made
    // about `requests` file system requests for it (endOwnRead): measured as the
    // workers' tasks are (see WorkerPacing), it lets one more worker work when it
    // waited on the file system, one fewer after many tasks in a row that did not.
    void beginOwnRead();
    void endOwnRead(std::size_t requests);

  private:
    std::unique_ptr<AheadQueue> queue_;
};

}  // namespace tavrin::detail
