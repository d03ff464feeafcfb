#include "window/BackgroundListing.h"

#include <chrono>
#include <utility>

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
        if (batch_.byteCount() >= kBatchBytes ||
            (++sinceClock_ % kClockEvery == 0 &&
             std::chrono::steady_clock::now() - lastHandOver_ >= kBatchInterval)) {
            handOver();
        }
    }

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
    std::chrono::steady_clock::time_point lastHandOver_;
};

BackgroundListing::Walk BackgroundListing::FileSystemWalk() {
    return [](const ListingRequest& request, LineSink& sink, std::stop_token stop) {
        return ListFolder(request, sink, {.stop = stop});
    };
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

void BackgroundListing::run(std::stop_token stop) {
    Outcome outcome = Outcome::kComplete;
    std::exception_ptr error;
    BatchingSink sink(*this);
    try {
        if (walk_(request_, sink, stop) == WalkEnd::kStopped) outcome = Outcome::kStopped;
        sink.handOver();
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
