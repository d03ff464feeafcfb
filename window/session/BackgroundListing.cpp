#include "window/session/BackgroundListing.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "lister/fs/Paths.h"
#include "lister/names/NameMatch.h"
#include "window/session/HomeFolders.h"

namespace tavrin {
namespace {

// A batch goes to the GUI thread once it holds this many bytes, or after this long.
constexpr qsizetype kBatchBytes = LineStore::kDefaultChunkBytes;
constexpr auto kBatchInterval = std::chrono::milliseconds(100);
// Lines between two looks at the clock.
constexpr unsigned kClockEvery = 16;

// The walking threads still running, abandoned ones included. Never destroyed: a
// thread held by the kernel may end while the program's statics are torn down.
struct Threads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Threads& threads() {
    static Threads* const all = new Threads;
    return *all;
}

}  // namespace

// Everything the walking thread touches. The thread holds it as long as it runs, so
// the window may drop its own reference at any time.
struct BackgroundListing::State {
    ListingRequest request;
    Resolve resolve;
    Walk walk;

    mutable std::mutex mutex;  // guards the members below
    // Lines being collected on the walking thread, handed over to `pending` once
    // they are many or old. A walk held by the file system hands over nothing, so
    // the GUI thread takes a batch that has waited too long itself.
    LineStore batch{kBatchBytes};
    std::chrono::steady_clock::time_point lastHandOver = std::chrono::steady_clock::now();
    LineStore pending;
    bool opened = false;
    std::string expandedFolder;  // the typed folder, "~" expanded, once opened
    Outcome outcome = Outcome::kRunning;
    std::exception_ptr error;
    int notFoundError = 0;
    Findings findings;
    // The folder the walk went into last: one uncontended lock a folder, as a line
    // takes one.
    std::string entered;

    // Moves the batch to `pending` (mutex held).
    void handOver(std::chrono::steady_clock::time_point now) {
        lastHandOver = now;
        if (batch.lineCount() > 0) pending.appendAll(std::move(batch));
    }
};

namespace {

// The walk's sink: one uncontended lock a line; the hand-over itself, a few times a
// second, moves whole chunks.
template <typename State>
class BatchingSink final : public LineSink {
  public:
    explicit BatchingSink(State& state) : state_(state) {}

    void append(std::string_view line) override {
        ++given_;
        const std::lock_guard lock(state_.mutex);
        state_.batch.append(line);
        if (state_.batch.byteCount() >= kBatchBytes) {
            state_.handOver(std::chrono::steady_clock::now());
        } else if (++sinceClock_ % kClockEvery == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - state_.lastHandOver >= kBatchInterval) state_.handOver(now);
        }
    }

    void handOver() {
        const std::lock_guard lock(state_.mutex);
        state_.handOver(std::chrono::steady_clock::now());
    }

    std::size_t linesGiven() const { return given_; }

  private:
    State& state_;
    unsigned sinceClock_ = 0;
    std::size_t given_ = 0;
};

// Keeps what the walk tells of folders it cannot read and entries it cannot examine
// (on the walking thread).
template <typename State>
class Recorder final : public WalkObserver {
  public:
    Recorder(State& state, const std::string& folder) : state_(state) {
        // The start folder as the walk names it.
        const std::string normalized = NormalizeFolderPath(folder);
        start_ = normalized.empty() ? "/" : FullPathOf(normalized);
    }

    void cannotRead(std::string_view folder, int error) override {
        const std::lock_guard lock(state_.mutex);
        auto& findings = state_.findings;
        if (findings.unreadableCount == 0 && folder == start_) findings.startError = error;
        if (findings.firstUnreadable.size() < BackgroundListing::Findings::kKeptUnreadable)
            findings.firstUnreadable.push_back({std::string(folder), error});
        ++findings.unreadableCount;
    }

    void cannotExamine(std::string_view entry, int error) override {
        const std::lock_guard lock(state_.mutex);
        auto& findings = state_.findings;
        if (findings.firstInaccessible.size() < BackgroundListing::Findings::kKeptUnreadable)
            findings.firstInaccessible.push_back({std::string(entry), error});
        ++findings.inaccessibleCount;
    }

    void entering(std::string_view folder) override {
        const std::lock_guard lock(state_.mutex);
        state_.entered.assign(folder);
    }

  private:
    State& state_;
    std::string start_;
};

// Looks at what the start folder holds (Findings::probed): the start folder alone,
// both kinds, every name (the patterns may be what left the listing empty), as raw
// bytes; its lines say which kinds it holds and which of them the patterns match.
template <typename State>
void ProbeStartFolder(State& state, const std::stop_token& stop) {
    class KindSink final : public LineSink {
      public:
        explicit KindSink(const ListingRequest& request) : request_(request) {}
        void append(std::string_view line) override {
            // One raw field ended by its NUL; a folder's name ends in "/".
            if (line.ends_with('\0')) line.remove_suffix(1);
            const bool folder = line.ends_with('/');
            if (folder) line.remove_suffix(1);
            (folder ? folders : files) = true;
            if (!request_.namePatterns.empty() &&
                MatchesAny(request_.namePatterns, line, request_.showHidden))
                (folder ? matchingFolders : matchingFiles) = true;
        }
        bool files = false;
        bool folders = false;
        bool matchingFiles = false;
        bool matchingFolders = false;

      private:
        const ListingRequest& request_;
    };
    class Silent final : public WalkObserver {
        void cannotRead(std::string_view, int) override {}
        void cannotExamine(std::string_view, int) override {}
    };
    ListingRequest probe = state.request;
    probe.show = kShowFilesAndFolders;
    probe.scanSubFolders = false;
    probe.columns = {};
    probe.namePatterns.clear();
    probe.nulSeparated = true;
    KindSink kinds(state.request);
    Silent silent;
    if (state.walk(probe, kinds, silent, stop) != WalkEnd::kComplete) return;
    const std::lock_guard lock(state.mutex);
    state.findings.probed = true;
    state.findings.holdsFiles = kinds.files;
    state.findings.holdsFolders = kinds.folders;
    state.findings.matchingFiles = kinds.matchingFiles;
    state.findings.matchingFolders = kinds.matchingFolders;
}

}  // namespace

BackgroundListing::Walk BackgroundListing::FileSystemWalk() {
    return [](const ListingRequest& request, LineSink& sink, WalkObserver& observer,
              std::stop_token stop) {
        return ListFolder(request, sink, {.observer = &observer, .stop = std::move(stop)});
    };
}

BackgroundListing::Resolve BackgroundListing::FileSystemResolve() {
    return [](const std::string& typed) { return ResolveStartFolder(typed); };
}

BackgroundListing::BackgroundListing(ListingRequest request, Resolve resolve, Walk walk)
    : request_(request), state_(std::make_shared<State>()) {
    state_->request = std::move(request);
    state_->resolve = std::move(resolve);
    state_->walk = std::move(walk);
    Threads& all = threads();
    {
        const std::lock_guard lock(all.mutex);
        ++all.running;
    }
    try {
        std::thread(&BackgroundListing::Run, state_, stop_.get_token()).detach();
    } catch (...) {
        const std::lock_guard lock(all.mutex);
        --all.running;
        throw;
    }
}

BackgroundListing::~BackgroundListing() { stop_.request_stop(); }

void BackgroundListing::requestStop() { stop_.request_stop(); }

LineStore BackgroundListing::takeLines() {
    // The walking thread's next chunk, its pages touched here: the GUI thread has
    // time to spare, the walking thread is what the whole listing waits for.
    constexpr qsizetype kRoomsAhead = 2;  // a burst of lines may fill one at once
    bool needRoom = false;
    {
        const std::lock_guard lock(state_->mutex);
        needRoom = state_->opened && state_->outcome == Outcome::kRunning &&
                   state_->batch.roomCount() < kRoomsAhead;
    }
    LineStore::Room room;
    if (needRoom) {
        try {
            room = LineStore::MakeRoom(kBatchBytes);
        } catch (const std::bad_alloc&) {
            // The walking thread allocates its chunk itself, and meets the shortage there.
        }
    }
    LineStore taken;
    const std::lock_guard lock(state_->mutex);
    try {
        state_->batch.addRoom(std::move(room));
    } catch (const std::bad_alloc&) {
        // As above: only the room is lost.
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - state_->lastHandOver >= kBatchInterval) state_->handOver(now);
    std::swap(taken, state_->pending);
    return taken;
}

bool BackgroundListing::opened() const {
    const std::lock_guard lock(state_->mutex);
    return state_->opened;
}

std::string BackgroundListing::expandedFolder() const {
    const std::lock_guard lock(state_->mutex);
    return state_->expandedFolder;
}

std::string BackgroundListing::openedFolder() const {
    const std::lock_guard lock(state_->mutex);
    return state_->opened ? state_->request.folder : std::string();
}

BackgroundListing::Outcome BackgroundListing::outcome() const {
    const std::lock_guard lock(state_->mutex);
    return state_->outcome;
}

std::exception_ptr BackgroundListing::error() const {
    const std::lock_guard lock(state_->mutex);
    return state_->error;
}

int BackgroundListing::notFoundError() const {
    const std::lock_guard lock(state_->mutex);
    return state_->notFoundError;
}

std::string BackgroundListing::enteredFolder() const {
    const std::lock_guard lock(state_->mutex);
    return state_->entered;
}

BackgroundListing::Findings BackgroundListing::findings() const {
    const std::lock_guard lock(state_->mutex);
    return state_->findings;
}

bool BackgroundListing::WaitForAllThreads(std::chrono::milliseconds timeout) {
    Threads& all = threads();
    std::unique_lock lock(all.mutex);
    return all.ended.wait_for(lock, timeout, [&] { return all.running == 0; });
}

void BackgroundListing::Run(std::shared_ptr<State> state, const std::stop_token& stop) {
    Outcome outcome = Outcome::kComplete;
    std::exception_ptr error;
    int notFound = 0;
    BatchingSink<State> sink(*state);
    try {
        // The user database may be slow to answer "~name": asked here, not on the
        // GUI thread. A listing stopped meanwhile goes no further.
        const std::string typed =
            ExpandHome(QByteArray::fromStdString(state->request.folder)).toStdString();
        StartFolder start;
        if (!stop.stop_requested()) start = state->resolve(typed);
        if (stop.stop_requested()) {
            outcome = Outcome::kStopped;
        } else if (start.error != 0) {
            outcome = Outcome::kNotFound;
            notFound = start.error;
        } else {
            state->request.folder = start.path;
            {
                const std::lock_guard lock(state->mutex);
                state->opened = true;
                state->expandedFolder = typed;
            }
            Recorder<State> recorder(*state, state->request.folder);
            if (state->walk(state->request, sink, recorder, stop) == WalkEnd::kStopped)
                outcome = Outcome::kStopped;
            sink.handOver();
            const ShowMode show = state->request.show;
            const bool shows =
                show == kShowFiles || show == kShowFolders || show == kShowFilesAndFolders;
            bool startRead = false;
            {
                const std::lock_guard lock(state->mutex);
                startRead = state->findings.startError == 0;
            }
            if (outcome == Outcome::kComplete && sink.linesGiven() == 0 && shows && startRead)
                ProbeStartFolder(*state, stop);
        }
    } catch (...) {
        outcome = Outcome::kFailed;
        error = std::current_exception();
        // The lines walked before the failure still belong to the listing.
        try {
            sink.handOver();
        } catch (...) {
        }
    }
    {
        const std::lock_guard lock(state->mutex);
        state->outcome = outcome;
        state->error = error;
        state->notFoundError = notFound;
    }
    // Nothing of this listing may outlive the count: the program may end as soon
    // as it reaches zero.
    state.reset();
    Threads& all = threads();
    const std::lock_guard lock(all.mutex);
    --all.running;
    all.ended.notify_all();
}

}  // namespace tavrin
