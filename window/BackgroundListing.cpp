#include "window/BackgroundListing.h"

#include <chrono>
#include <utility>

#include "lister/Paths.h"

namespace tavrin {
namespace {

// A batch goes to the GUI thread once it holds this many bytes, or after this long.
constexpr qsizetype kBatchBytes = LineStore::kDefaultChunkBytes;
constexpr auto kBatchInterval = std::chrono::milliseconds(100);
// Lines between two looks at the clock.
constexpr unsigned kClockEvery = 16;

}  // namespace

// Collects lines on the walking thread and hands them over in batches, so the lock
// is taken a few times a second instead of once a line.
class BackgroundListing::BatchingSink final : public LineSink {
  public:
    explicit BatchingSink(BackgroundListing& owner)
        : owner_(owner), batch_(kBatchBytes), lastHandOver_(std::chrono::steady_clock::now()) {}

    void append(std::string_view line) override {
        batch_.append(line);
        ++given_;
        if (batch_.byteCount() >= kBatchBytes ||
            (++sinceClock_ % kClockEvery == 0 &&
             std::chrono::steady_clock::now() - lastHandOver_ >= kBatchInterval)) {
            handOver();
        }
    }

    std::size_t linesGiven() const { return given_; }

    void handOver() {
        lastHandOver_ = std::chrono::steady_clock::now();
        if (batch_.lineCount() == 0) return;
        const std::lock_guard lock(owner_.mutex_);
        owner_.pending_.appendAll(std::move(batch_));
    }

  private:
    BackgroundListing& owner_;
    LineStore batch_;
    unsigned sinceClock_ = 0;
    std::size_t given_ = 0;
    std::chrono::steady_clock::time_point lastHandOver_;
};

// Keeps what the walk tells of folders it cannot read (on the walking thread).
class BackgroundListing::Recorder final : public WalkObserver {
  public:
    Recorder(BackgroundListing& owner, const std::string& folder) : owner_(owner) {
        // The start folder as the walk names it.
        const std::string normalized = NormalizeFolderPath(folder);
        start_ = normalized.empty() ? "/" : FullPathOf(normalized);
    }

    void cannotRead(std::string_view folder, int error) override {
        const std::lock_guard lock(owner_.mutex_);
        Findings& findings = owner_.findings_;
        if (findings.unreadableCount == 0 && folder == start_) findings.startError = error;
        if (findings.firstUnreadable.size() < Findings::kKeptUnreadable)
            findings.firstUnreadable.push_back({std::string(folder), error});
        ++findings.unreadableCount;
    }

  private:
    BackgroundListing& owner_;
    std::string start_;
};

BackgroundListing::Walk BackgroundListing::FileSystemWalk() {
    return [](const ListingRequest& request, LineSink& sink, WalkObserver& observer,
              std::stop_token stop) { return ListFolder(request, sink, &observer, stop); };
}

BackgroundListing::BackgroundListing(ListingRequest request, Walk walk)
    : request_(std::move(request)), walk_(std::move(walk)) {
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

BackgroundListing::~BackgroundListing() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void BackgroundListing::requestStop() { thread_.request_stop(); }

LineStore BackgroundListing::takeLines() {
    LineStore taken;
    const std::lock_guard lock(mutex_);
    std::swap(taken, pending_);
    return taken;
}

BackgroundListing::Outcome BackgroundListing::outcome() const {
    const std::lock_guard lock(mutex_);
    return outcome_;
}

std::exception_ptr BackgroundListing::error() const {
    const std::lock_guard lock(mutex_);
    return error_;
}

BackgroundListing::Findings BackgroundListing::findings() const {
    const std::lock_guard lock(mutex_);
    return findings_;
}

void BackgroundListing::probeStartFolder(const std::stop_token& stop) {
    // The start folder alone, both kinds, names only: its lines say which kinds it holds.
    class KindSink final : public LineSink {
      public:
        void append(std::string_view line) override {
            (line.ends_with('/') ? folders : files) = true;
        }
        bool files = false;
        bool folders = false;
    };
    class Silent final : public WalkObserver {
        void cannotRead(std::string_view, int) override {}
    };
    ListingRequest probe = request_;
    probe.show = kShowFilesAndFolders;
    probe.scanSubFolders = false;
    probe.columns = {};
    KindSink kinds;
    Silent silent;
    if (walk_(probe, kinds, silent, stop) != WalkEnd::kComplete) return;
    const std::lock_guard lock(mutex_);
    findings_.probed = true;
    findings_.holdsFiles = kinds.files;
    findings_.holdsFolders = kinds.folders;
}

void BackgroundListing::run(std::stop_token stop) {
    Outcome outcome = Outcome::kComplete;
    std::exception_ptr error;
    BatchingSink sink(*this);
    Recorder recorder(*this, request_.folder);
    try {
        if (walk_(request_, sink, recorder, stop) == WalkEnd::kStopped) outcome = Outcome::kStopped;
        sink.handOver();
        const bool shows = request_.show == kShowFiles || request_.show == kShowFolders ||
                           request_.show == kShowFilesAndFolders;
        if (outcome == Outcome::kComplete && sink.linesGiven() == 0 && shows &&
            findings().startError == 0) {
            probeStartFolder(stop);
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
    const std::lock_guard lock(mutex_);
    outcome_ = outcome;
    error_ = error;
}

}  // namespace tavrin
