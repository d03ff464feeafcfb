// How one thread reads folders for read-ahead: each worker has one, and so has the
// writer for the folders it reads itself while it waits. Internal to read-ahead;
// the queue, its lock and its budget are AheadQueue's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "lister/ahead/AheadFolder.h"
#include "lister/ahead/WorkerPacing.h"
#include "lister/read/FolderReader.h"

namespace tavrin::detail {

class AheadQueue;

// A folder being made into lines, its chunks shared out to any thread that takes
// one (a big folder's, through AheadQueue::reads_) and, as each is made, to the
// writer (through AheadFolder::read). The thread that read the folder keeps its
// handle open and waits until every chunk is done before it lets go of this
// object's contents; it then reads its next folder with the same object, whose
// room stays (unless the folder was big).
struct SharedRead {
    explicit SharedRead(const WalkRules& rules) : reader(rules) {}
    FolderReader reader;
    std::vector<FolderChunk> chunks;  // one per chunk of the reader, made in place
    WalkPosition order;               // the folder's walking position
    FolderIdentity identity;
    bool shared = false;  // its chunks are shared out (several, and workers run)

    // Guarded by the read-ahead lock:
    std::vector<unsigned char> ready;  // per chunk: made (the writer may take it)
    std::size_t taken = 0;             // chunks handed out
    std::size_t done = 0;              // chunks finished
    bool failed = false;               // a chunk ran out of memory
    bool cut = false;                  // a chunk was cut short by a stop
};

class AheadReader {
  public:
    // Reads with `enumeration` (this thread's own) for `queue`.
    AheadReader(AheadQueue& queue, EntryEnumeration& enumeration);

    // Reads `folder`, which this thread popped (state kReading), and leaves the
    // result in it under the lock. Whatever goes wrong, the folder is left to the
    // writer, which meets the same failure in the walk's own order.
    void readOne(const std::shared_ptr<AheadFolder>& folder) { read(folder, false); }
    // The writer's way for the folder it waits for: as readOne, but a folder of
    // several chunks is left open once its names are read (true), its chunks made
    // by whoever takes them, the writer first, and given to the writer as they
    // are; finishOwn ends it once every chunk was given, abandonOwn before that.
    bool readOwn(const std::shared_ptr<AheadFolder>& folder) { return read(folder, true); }
    bool owns(const AheadFolder* folder) const { return open_.folder.get() == folder; }
    const FolderIdentity& ownIdentity() const { return open_.identity; }
    // Ends the read readOwn left open: waits for the chunks handed out, then puts
    // the results in place (kRead), or gives the folder up (kLeft) when it was
    // abandoned, ran out of memory, or is no longer wanted.
    void finishOwn();
    // Gives up the read readOwn left open: its chunks nobody took are not made.
    void abandonOwn();

    // Makes chunk `chunk` of `read`; `shared`: other threads may work on `read`
    // too (its counts are then locked).
    void makeChunk(SharedRead& read, std::size_t chunk, bool shared);
    // Whether this reader would take a run of chunks kept for its room, and taking it.
    bool wantsSpare() const { return spare_.empty(); }
    void takeSpare(std::vector<FolderChunk>&& chunks) { spare_ = std::move(chunks); }

  private:
    // A folder open for reading, from its names read until its results are in place.
    struct Open {
        std::shared_ptr<AheadFolder> folder;
        int handle = -1;                   // its handle; -1 when `kept` holds it
        std::shared_ptr<KeptHandle> kept;  // the handle kept for its sub-folders
        FolderIdentity identity;
        int error = 0;  // errno that ended the read of its names
    };
    // readOne, or readOwn with `leaveOpen`.
    bool read(const std::shared_ptr<AheadFolder>& folder, bool leaveOpen);
    // Reads the names of the open folder in `open` (to be entered) and queues its
    // sub-folders at once; its chunks are shared out from then on when there are
    // several. False when cut short by a stop or no longer wanted; may throw. May
    // take the handle over from `guard` (into open.kept) to keep it for the
    // sub-folders.
    bool readNames(Open& open, HandleGuard& guard);
    // Makes every chunk of the folder whose names were read, with any helpers.
    void makeChunks();
    // Waits until every chunk handed out is done, then puts the results in place
    // (state kRead): true; false when cut short by a stop or no longer wanted; may
    // throw.
    bool finish(Open& open);
    // The folder could not be read (as `outcome`): under the lock, so it is told.
    void leave(const std::shared_ptr<AheadFolder>& folder, const FolderIdentity& identity,
               AheadState outcome);
    // The kept handle of the folder read for its sub-folders to open from, when
    // there is room for one (null: they open by path).
    std::shared_ptr<KeptHandle> keepFor(int handle, bool subFolders);
    // The full path of `folder`, in this reader's room (valid until the next call).
    const std::string& pathOf(const AheadFolder& folder);

    AheadQueue& queue_;
    EntryEnumeration& enumeration_;
    // Folder reads and chunks timed apart: on a share that caches, a folder's read
    // waits for the share and its chunk does not, and one timer for both, which
    // measures whole only the task after a slow one, measured only the quick chunks.
    TaskTimer readTimer_;
    TaskTimer chunkTimer_;
    std::shared_ptr<SharedRead> read_;  // this thread's folder being read
    std::vector<FolderChunk> spare_;    // chunks with room, for the next folder
    std::string path_;                  // the folder's path, its room kept
    Open open_;                         // the writer's folder left open (readOwn)
};

}  // namespace tavrin::detail
