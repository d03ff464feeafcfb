// What the read-ahead's two halves share: the queue and its workers
// (ReadAhead.cpp) and the reading of one folder (ReadAheadFolder.cpp).
#pragma once

#include <limits.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lister/LineBuilder.h"
#include "lister/ReadAhead.h"

namespace tavrin::detail {

// How far a handed-over folder is (see the table in ReadAhead.h).
enum class AheadState : std::uint8_t {
    kQueued,
    kReading,
    kRead,
    kNotToEnter,
    kLeft,
    kTaken,
    kCancelled,
};

// One folder handed to read-ahead. Who may touch which field when: the table in
// ReadAhead.h.
struct AheadFolder {
    std::shared_ptr<const std::string> parentPath;  // one copy for all its siblings
    std::shared_ptr<KeptHandle> parentHandle;       // null: opened by its whole path
    std::string name;
    WalkPosition order;  // its place in walking order
    int depth = 0;       // of the folder itself; 1 is the start folder

    AheadState state = AheadState::kQueued;
    FolderIdentity identity;                  // kRead, kNotToEnter
    std::vector<std::string> lines;           // kRead: packed in pieces
    int error = 0;                            // kRead
    std::vector<EntryFailure> failedEntries;  // kRead
    std::vector<std::string> subFolders;      // kRead: names of the sub-folders to walk
    // One per sub-folder (null: the writer reads it itself). Set while kReading, as
    // soon as the folder's names are read, before its entries are examined.
    std::vector<std::shared_ptr<AheadFolder>> children;
    std::size_t bytes = 0;  // kRead: counted against the read-ahead bound
};

// A path that open() takes whole; longer ones are left to the writer, which gets
// there name by name.
inline bool FitsOnePath(const std::string& parentPath, std::string_view name) {
    return parentPath.size() + 1 + name.size() < PATH_MAX;
}

// The entries of one folder on their way to lines, in chunks of kExamineChunk that
// any thread may take (a big folder's chunks are shared out through exams_).
// The owner (the thread that read the folder) keeps the folder's handle open and
// waits until every chunk is done before it lets go of this object's contents.
struct Examination {
    Examination(const WalkRules& rules, std::string_view folderPath)
        : builder(rules.lineBuilder()) {
        builder.setFolder(folderPath);
    }

    int handle = -1;
    LineBuilder builder;
    // The entries as read: their names one after another in `names` (no allocation
    // per entry), each one's place and kind in `read`.
    struct ReadEntry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t attributes;
    };
    std::string names;
    std::vector<ReadEntry> read;
    std::string_view nameOf(std::size_t i) const {
        return std::string_view(names).substr(read[i].offset, read[i].length);
    }
    std::vector<unsigned char> gone;  // per entry: went away since it was read
    std::vector<std::string> lines;   // per chunk, packed
    // Entries that could not be examined: by the read (kinds of links), by the
    // offset of their names, in the order read; and per chunk, by their index in
    // `read`, in chunk order (each with the read's failure of the entry, when only
    // kinds are asked for, or its own examination's).
    struct Failure {
        std::uint32_t at;
        int error;
    };
    std::vector<Failure> readFailures;
    std::vector<std::vector<Failure>> failures;
    // Entries the read examined to learn their kinds, by the offset of their names,
    // in the order read: their details, kept so that they are not examined again.
    struct Examined {
        std::uint32_t at;
        std::int64_t size;
        LocalTime lastWrite;
    };
    std::vector<Examined> examinedByRead;
    WalkPosition order;  // the folder's walking position
    std::size_t chunks = 0;

    // Guarded by the read-ahead lock:
    std::size_t taken = 0;  // chunks handed out
    std::size_t done = 0;   // chunks finished
    bool failed = false;    // a chunk ran out of memory
    bool cut = false;       // a chunk was cut short by a stop
};

}  // namespace tavrin::detail
