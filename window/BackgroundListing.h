// One listing walked on a thread of its own. The walking thread only collects lines
// into batches; the GUI thread takes them (takeLines) and asks how the walk stands
// (outcome) on a timer of its own, so the window keeps painting and answering while
// the walk runs, and nothing has to be posted from the walking thread.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "lister/ListFolder.h"
#include "lister/Listing.h"
#include "window/LineStore.h"

namespace tavrin {

class BackgroundListing final {
  public:
    // The walk to run: lines of `request` to `sink`, folders it cannot read to
    // `observer`, returning how it ended; it must stop soon after `stop` is
    // requested. Runs on the walking thread.
    using Walk = std::function<WalkEnd(const ListingRequest& request, LineSink& sink,
                                       WalkObserver& observer, std::stop_token stop)>;
    enum class Outcome {
        kRunning,
        kComplete,  // the walk finished
        kStopped,   // requestStop() ended it early; the lines so far stand
        kFailed,    // an exception ended it (see error()); the lines so far stand
    };

    // The walk over the real file system.
    static Walk FileSystemWalk();

    // A folder the walk could not read: its full path and the errno.
    struct Unreadable {
        std::string folder;
        int error = 0;
    };
    // What the walk met besides its lines.
    struct Findings {
        static constexpr std::size_t kKeptUnreadable = 5;
        std::size_t unreadableCount = 0;
        std::vector<Unreadable> firstUnreadable;  // the first kKeptUnreadable, in walk order
        int startError = 0;  // the errno when the start folder itself could not be read
        // Only for a complete walk that gave no line (the start folder read, an entry
        // kind asked for): what the start folder itself holds, from a second walk of
        // it alone (names starting with "." left out, as in the listing).
        bool probed = false;
        bool holdsFiles = false;
        bool holdsFolders = false;
    };

    // Starts walking `request` at once. Throws std::system_error when no thread can
    // be started, std::bad_alloc when memory runs out.
    BackgroundListing(ListingRequest request, Walk walk);
    // Stops the walk and waits for its thread.
    ~BackgroundListing();
    BackgroundListing(const BackgroundListing&) = delete;
    BackgroundListing& operator=(const BackgroundListing&) = delete;

    // Asks the walk to stop; it does between two entries. Any thread.
    void requestStop();
    // The lines walked since the last call, in order (GUI thread).
    LineStore takeLines();
    // How the walk ended; kRunning while it runs. Once it is not kRunning, every
    // line of the walk is ready for takeLines.
    Outcome outcome() const;
    // The exception that ended a failed walk; null otherwise.
    std::exception_ptr error() const;
    // What the walk met so far; complete once outcome() is not kRunning.
    Findings findings() const;
    // The request being walked.
    const ListingRequest& request() const { return request_; }

  private:
    class BatchingSink;
    class Recorder;
    void run(std::stop_token stop);
    // Looks at what the start folder holds (Findings::probed).
    void probeStartFolder(const std::stop_token& stop);

    ListingRequest request_;
    Walk walk_;

    mutable std::mutex mutex_;  // guards the four members below
    LineStore pending_;
    Outcome outcome_ = Outcome::kRunning;
    std::exception_ptr error_;
    Findings findings_;

    std::jthread thread_;  // last: started after, and joined before, everything above
};

}  // namespace tavrin
