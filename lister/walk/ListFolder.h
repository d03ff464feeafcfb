// The folder walker: the one entry point of a listing (ListFolder), what it
// tells besides the lines (WalkObserver) and how it runs (WalkOptions).
#pragma once

#include <stop_token>
#include <string_view>

#include "lister/format/LineSink.h"
#include "lister/fs/EntryEnumeration.h"
#include "lister/request/ListingRequest.h"
#include "lister/walk/WalkLimits.h"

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
    // The folder the walk goes into next, by its full path: told before the walk
    // opens it (or takes it from the workers reading ahead) and before its lines;
    // the start folder once it is open. A sign of progress only: a folder that is
    // then not entered (walked already, or not to be entered) is told too. The
    // default does nothing.
    virtual void entering(std::string_view folder) { (void)folder; }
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
// enumeration order (request.sort's order, see SortOrder), then, when sub-folders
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
