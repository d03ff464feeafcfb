// One listing walked on a thread of its own. The walking thread first finds the
// typed folder (its "~" expanded there too), then walks it, collecting lines into
// batches; the GUI thread takes them (takeLines) and asks how the walk stands
// (opened, outcome) on a timer of its own, so the window keeps painting and
// answering while the walk runs, and nothing has to be posted from the walking
// thread.
//
// The GUI thread never waits for the walking thread: a file system that stops
// answering may hold it in the kernel for any time. Destroying a BackgroundListing
// only asks its walk to stop; the thread finishes on its own later, on state it
// shares with nobody else, and its results are dropped.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "lister/fs/Paths.h"
#include "lister/request/ListingRequest.h"
#include "lister/walk/ListFolder.h"
#include "window/model/LineStore.h"

namespace tavrin {

class BackgroundListing final {
  public:
    // The walk to run: lines of `request` to `sink`, folders it cannot read and
    // entries it cannot examine to `observer`, returning how it ended; it must stop
    // soon after `stop` is requested. Runs on the walking thread.
    using Walk = std::function<WalkEnd(const ListingRequest& request, LineSink& sink,
                                       WalkObserver& observer, std::stop_token stop)>;
    // Finds the folder a typed text names (see ResolveStartFolder), given the text
    // with its leading "~" expanded (ExpandHome). Runs on the walking thread.
    using Resolve = std::function<StartFolder(const std::string& typed)>;
    enum class Outcome {
        kRunning,
        kComplete,  // the walk finished
        kStopped,   // requestStop() ended it early; the lines so far stand
        kFailed,    // an exception ended it (see error()); the lines so far stand
        kNotFound,  // no folder is at the typed text (see notFoundError()); no lines
    };

    // A folder the walk could not read: its full path and the errno.
    struct Unreadable {
        std::string folder;
        int error = 0;
    };
    // An entry the walk could not examine (see WalkObserver::cannotExamine): its full
    // path and the errno.
    struct Inaccessible {
        std::string entry;
        int error = 0;
    };
    // What the walk met besides its lines.
    struct Findings {
        static constexpr std::size_t kKeptUnreadable = 5;
        std::size_t unreadableCount = 0;
        std::vector<Unreadable> firstUnreadable;  // the first kKeptUnreadable, in walk order
        std::size_t inaccessibleCount = 0;
        std::vector<Inaccessible> firstInaccessible;  // the first kKeptUnreadable, in walk order
        int startError = 0;  // the errno when the start folder itself could not be read
        // Only for a complete walk that gave no line (the start folder read, an entry
        // kind asked for): what the start folder itself holds, from a second walk of
        // it alone without the request's name patterns (names starting with "." left
        // out, as in the listing), and which of its entries the patterns match.
        bool probed = false;
        bool holdsFiles = false;
        bool holdsFolders = false;
        bool matchingFiles = false;    // a file there matches one of the patterns
        bool matchingFolders = false;  // a folder there does
    };

    // The walk over the real file system, and the real folder test.
    static Walk FileSystemWalk();
    static Resolve FileSystemResolve();

    // Starts at once: resolves request.folder with `resolve`, then walks the folder
    // found with `walk`. Throws std::system_error when the thread cannot be started
    // (nothing runs then), std::bad_alloc when memory runs out.
    BackgroundListing(ListingRequest request, Resolve resolve, Walk walk);
    // Asks the walk to stop and leaves its thread to end by itself; never waits.
    ~BackgroundListing();
    BackgroundListing(const BackgroundListing&) = delete;
    BackgroundListing& operator=(const BackgroundListing&) = delete;

    // Asks the walk to stop; it does between two entries. Any thread.
    void requestStop();
    // The lines walked since the last call, in order (GUI thread). Lines come only
    // once opened() is true.
    LineStore takeLines();
    // Whether the folder was found and the walk begun.
    bool opened() const;
    // The folder found (the absolute path walked) once opened(); empty before.
    std::string openedFolder() const;
    // The folder as typed with its leading "~" expanded, once opened(); empty before.
    std::string expandedFolder() const;
    // How the walk ended; kRunning while it runs. Once it is not kRunning, every
    // line of the walk is ready for takeLines.
    Outcome outcome() const;
    // The exception that ended a failed walk; null otherwise.
    std::exception_ptr error() const;
    // The errno of the folder test when the outcome is kNotFound, else 0.
    int notFoundError() const;
    // What the walk met so far; complete once outcome() is not kRunning.
    Findings findings() const;
    // The folder the walk went into last, by its full path (WalkObserver::entering):
    // the one it reads, or waits on while the file system holds it there. Empty
    // before the first. Any thread.
    std::string enteredFolder() const;
    // The request as given (its folder as typed).
    const ListingRequest& request() const { return request_; }

    // Waits up to `timeout` for the threads of every listing, abandoned ones too,
    // to end. Returns whether none is left running. For the end of the program:
    // one still held by the kernel there must not keep the process alive.
    static bool WaitForAllThreads(std::chrono::milliseconds timeout);

  private:
    struct State;
    static void Run(std::shared_ptr<State> state, const std::stop_token& stop);

    ListingRequest request_;  // the GUI thread's own copy
    std::shared_ptr<State> state_;
    std::stop_source stop_;
};

}  // namespace tavrin
