// The folder walker.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string_view>

#include "lister/EntryEnumeration.h"
#include "lister/Listing.h"

namespace tavrin {

// Told about every folder of a listing that could not be read, and every entry that
// could not be examined. The listing itself goes on without that folder's lines.
class WalkObserver {
  public:
    virtual ~WalkObserver() = default;
    // `folder` is the folder's full path; `error` the errno of the failure.
    virtual void cannotRead(std::string_view folder, int error) = 0;
    // `entry` is the full path of an entry whose folder was read but which could not
    // be examined itself: its size and date, or where a link leads (EACCES in a
    // folder without search permission, or on the link's way). It still has its
    // line, by its kind alone (a link as a file), with size 0 and the epoch as its
    // date. Told in its folder's order, by the time the folder's last line is
    // given, and before a failure of the folder's read is.
    virtual void cannotExamine(std::string_view entry, int error) = 0;
};

// Threads of a walk when WalkLimits::threads is 0: the writer and this many minus
// one workers reading ahead. Chosen by measurement (see bench/): on a network share
// or a cold disk every request waits, and requests in flight matter more than cores;
// on a warm disk only as many workers as cores run (see WalkLimits::runningAtFirst).
inline constexpr int kDefaultWalkThreads = 16;

// Handles of folders read ahead that a walk with workers keeps open at most, so
// that their sub-folders open by name (see WalkLimits::threads).
inline constexpr int kMaxKeptFolderHandles = 64;

// A folder with more entries than this is never read ahead: the walk's own thread
// streams it line by line, since read ahead all its entries would be held at once.
inline constexpr std::size_t kMaxReadAheadEntries = 100000;

struct WalkLimits {
    // Folder handles kept open at once (at least 2; one or two more for a moment
    // while finding the way back up). Deeper folders give up the handles of their
    // shallower ancestors and get them back when needed, so any depth lists within
    // a small fixed number of descriptors.
    int maxOpenFolders = 16;
    // Threads of the walk: 1 is a single thread doing everything; N > 1 adds N - 1
    // workers that open and read folders ahead of the calling thread, which still
    // gives every line, in the same order and with the same bytes as with 1; 0 is
    // kDefaultWalkThreads. Workers only help when sub-folders are scanned. Each
    // worker holds at most one folder handle at a time, besides maxOpenFolders;
    // read-ahead may keep up to 64 more (handles of read folders, so that their
    // sub-folders open by name), only as many as the descriptor limit (RLIMIT_NOFILE)
    // leaves spare. Workers too start only as far as that limit leaves room for them
    // after maxOpenFolders + 13 descriptors (3 under `ulimit -n 32`, none under 29),
    // and as far as threads can be had (RLIMIT_NPROC, address space). When memory
    // runs out while workers read ahead, the walk goes on as with 1 (see ListFolder).
    int threads = 0;
    // Workers that may work at once when the walk starts: 0 is the number of cores,
    // or none when no entry needs examining (neither size nor date is asked for).
    // More may work (up to all of them) while the walk sees its requests wait on the
    // file system, and fewer again once they no longer do: on a warm disk workers
    // beyond the cores would only take turns.
    int runningAtFirst = 0;
};

// How a walk ended.
enum class WalkEnd {
    kComplete,  // every folder was walked (some may have been unreadable: see WalkObserver)
    kStopped,   // the stop token was triggered; the lines given so far stand
};

// How one walk runs, besides what it lists (the request) and where its lines go
// (the sink). Every field may be left as it is.
struct WalkOptions {
    // The folders are read through this; null: the real file system (PosixEnumeration).
    EntryEnumeration* enumeration = nullptr;
    // Told about every folder that could not be read; may be null.
    WalkObserver* observer = nullptr;
    WalkLimits limits{};
    // Checked between entries: once it is requested no further line is given and
    // the walk returns kStopped.
    std::stop_token stop{};
};

// Lists request.folder: the lines of its admitted entries go to `sink` in
// enumeration order (name order with request.sortByName), then, when sub-folders
// are scanned, each sub-folder in that same order, depth first. An entry is
// admitted by request.show and request.namePatterns; one matching
// request.excludePatterns is neither listed nor entered. Links are followed or not
// as the enumeration reports them: request.followLinks is taken by the real file
// system's enumeration, made here when options.enumeration is null.
// The folder itself never gets a line. Each folder is
// walked at most once per listing: a link or mount leading to a folder already
// walked is listed but not entered again. A folder that cannot be read yields no
// lines (and is told to the observer), an entry that cannot be examined its line
// by kind alone (told too); nothing is reported to the caller otherwise.
// Exceptions thrown by the sink propagate, with every handle released. When memory
// runs out (std::bad_alloc, from the sink too) in a walk with workers, the walk is
// made again on one thread, whose lines and reports up to where the first one
// ended are not given again (they are the same at every thread count); only where
// one thread runs out too does std::bad_alloc reach the caller.
// The sink and the observer are only called on the calling thread, in walking
// order; ListFolder returns (or throws) only after every worker thread has ended
// and every handle is closed. An empty request.folder names no folder: it is told
// to the observer as ENOENT (with the folder "") and gives no lines. A start folder
// whose path is longer than one open() takes is opened name by name.
WalkEnd ListFolder(const ListingRequest& request, LineSink& sink, const WalkOptions& options = {});

}  // namespace tavrin
