// One folder handed to read-ahead, and the states it goes through. Internal to
// read-ahead (AheadQueue); the writer sees only tickets and TakenFolder values.
//
// Each state is set only by AheadFolder::moveTo, under the read-ahead lock (but for
// the writer's take of a folder its reader finished, which nobody else changes):
//
// | state       | set by                                 | who owns the folder's fields then    |
// |-------------|----------------------------------------|--------------------------------------|
// | kQueued     | queueChildren / a reader queueing the  | nobody reads them but the queue; the |
// |             | sub-folders it found                   | kept parent handle is the queue's    |
// | kReading    | a worker (or the writer in take) that  | the reader: the parent handle, and   |
// |             | popped it                              | `children` (set under the lock, so   |
// |             |                                        | that a drop can cancel them); `read` |
// |             |                                        | once its names are read: its chunks, |
// |             |                                        | each made ones the writer may take   |
// |             |                                        | (under the lock) while it is read    |
// | kRead       | its reader, with every result field    | the lock: chunks, sub-folders, errors|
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

#include <limits.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lister/ahead/ReadAhead.h"

namespace tavrin::detail {

struct SharedRead;

enum class AheadState : std::uint8_t {
    kQueued,
    kReading,
    kRead,
    kNotToEnter,
    kLeft,
    kTaken,
    kCancelled,
};

// The folders read ahead and not yet released, and the bytes they hold: what
// read-ahead may hold is bounded by both (ReadAheadSettings).
struct AheadBudget {
    std::size_t folders = 0;
    std::size_t bytes = 0;
    void forget(std::size_t folderBytes) {
        --folders;
        bytes -= folderBytes;
    }
};

struct AheadFolder {
    std::shared_ptr<const std::string> parentPath;  // one copy for all its siblings
    std::shared_ptr<KeptHandle> parentHandle;       // null: opened by its whole path
    std::string name;
    WalkPosition order;  // its place in walking order
    int depth = 0;       // of the folder itself; 1 is the start folder

    // Changed under the lock only; atomic so that the writer may look at it without
    // the lock: a folder its reader finished (kRead, kNotToEnter, kLeft) is changed
    // by the writer alone from then on (see AheadQueue::take), and everything its
    // reader set is seen once this is.
    std::atomic<AheadState> state = AheadState::kQueued;
    FolderIdentity identity;              // kRead, kNotToEnter
    std::vector<FolderChunk> chunks;      // kRead
    int error = 0;                        // kRead
    std::vector<std::string> subFolders;  // kRead: names of the sub-folders to walk
    // One per sub-folder (null: the writer reads it itself). Set while kReading, as
    // soon as the folder's names are read, before its entries are examined.
    std::vector<std::shared_ptr<AheadFolder>> children;
    // kReading, once its names are read: its reader's chunks, those made so far
    // ready for the writer; let go of (under the lock) when the read ends.
    std::shared_ptr<SharedRead> read;
    std::size_t bytes = 0;  // kRead: counted against the read-ahead bound

    // The one place the state changes (see the table above).
    void moveTo(AheadState to);
    // Moves the results out for the writer; the state becomes kTaken.
    TakenFolder take();
    // The writer will never need this folder: its results go (and leave `budget`),
    // and so does everything below it.
    void cancel(AheadBudget& budget);
    // Cancels the children queued as its names were read (a read that failed, a
    // drop).
    void cancelChildren(AheadBudget& budget);
};

// A path that open() takes whole; longer ones are left to the writer, which gets
// there name by name.
inline bool FitsOnePath(const std::string& parentPath, std::string_view name) {
    return parentPath.size() + 1 + name.size() < PATH_MAX;
}

}  // namespace tavrin::detail
