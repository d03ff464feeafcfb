#include "lister/ListFolder.h"

#include <limits.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lister/LineBuilder.h"
#include "lister/NameOrder.h"
#include "lister/Paths.h"
#include "lister/ReadAhead.h"
#include "lister/WalkRules.h"
#include "lister/WalkedFolders.h"

namespace tavrin {
namespace {

using detail::TakenFolder;

// A sub-folder still to walk: its name and, when workers read ahead, what they have
// of it (empty: the writer reads it itself).
using Pending = detail::AheadSubFolder;

// One folder on the way down: its handle (or -1: given up, or never opened because
// a worker read it), what identifies it, and the sub-folders still to walk, in the
// order they were met.
//
// The handle invariant: frames_[0] always holds its handle (the way back to every
// other folder starts there); no frame in [1, lowestOpen_) holds one; open_ counts
// the frames that do, and stays within maxOpen_ except for a moment while one more
// is opened.
struct Frame {
    int handle = -1;
    FolderIdentity identity;
    std::string name;            // within its parent; rebuilds the way back
    std::size_t pathLength = 0;  // its full path is path_.substr(0, pathLength)
    std::vector<Pending> pending;
    std::size_t next = 0;
    detail::WalkPosition order;  // for read-ahead
    bool offeredAhead = false;   // its sub-folders were given to read-ahead
};

class Walker {
  public:
    // `readAheadTried`, when given, is set once workers are to read ahead.
    Walker(const ListingRequest& request, LineSink& sink, EntryEnumeration& enumeration,
           const WalkOptions& options, bool* readAheadTried)
        : readAheadTried_(readAheadTried),
          request_(request),
          stop_(options.stop),
          sink_(sink),
          enumeration_(enumeration),
          observer_(options.observer),
          limits_(options.limits),
          maxOpen_(std::max(2, options.limits.maxOpenFolders)) {}

    ~Walker() {
        // Also reached when the sink throws. The workers end (and close their
        // handles) first, after the folders still pending let go of the handles kept
        // for them; then no handle and no read of the writer outlives the walk.
        for (Frame& f : frames_) f.pending.clear();
        readAhead_.reset();  // before walked_, which it reads
        if (reading_) enumeration_.close();
        for (Frame& f : frames_) {
            if (f.handle >= 0) enumeration_.closeFolder(f.handle);
        }
    }

    // Notes a stop request: true once one has cut the walk short (a request that
    // comes after the last entry changes nothing: the listing is complete).
    bool noteStop() {
        if (!cut_ && stop_.stop_requested()) cut_ = true;
        return cut_;
    }
    bool cut() const { return cut_; }

    void run() {
        if (request_.folder.empty()) {
            report(ENOENT);  // an empty text names no folder (not the root)
            return;
        }
        const std::string normalized = NormalizeFolderPath(request_.folder);
        path_ = FullPathOf(normalized.empty() ? "/" : normalized);  // "" is what "/" becomes
        if (!path_.empty() && path_.back() == '/')
            path_.pop_back();  // children: path_ + "/" + name
        FolderIdentity id;
        HandleGuard handle(enumeration_, openStart(id));
        if (handle.get() < 0) {
            report(-handle.get());
            return;
        }
        rules_.emplace(request_, id);
        lines_.emplace(rules_->lineBuilder());
        walked_.tryMarkWalked(id);
        frames_.push_back(Frame{-1, id, {}, path_.size(), {}, 0, {}});
        frames_.back().handle = handle.release();
        ++open_;
        startReadAhead();
        readTop();

        while (!frames_.empty() && !noteStop()) {
            const std::size_t top = frames_.size() - 1;
            if (frames_[top].next >= frames_[top].pending.size()) {
                pop();
                continue;
            }
            if (!frames_[top].offeredAhead && readAhead_ && readAhead_->engaged()) {
                offerRest(top);
            }
            Pending next = std::move(frames_[top].pending[frames_[top].next++]);
            path_.resize(frames_[top].pathLength);
            path_.push_back('/');
            path_.append(next.name);
            enter(top, std::move(next));
        }
    }

  private:
    // The start folder by its full path: the paths of the lines are made from that
    // same text, so "link/.." lists the folder its paths name. A path too long for
    // one open is followed name by name.
    int openStart(FolderIdentity& id) {
        const std::string whole = path_.empty() ? "/" : path_;
        const int handle = enumeration_.openFolder(EntryEnumeration::kCurrentFolder, whole, id);
        if (handle != -ENAMETOOLONG) return handle;
        int at = enumeration_.openFolder(EntryEnumeration::kCurrentFolder, "/", id);
        for (std::size_t begin = 1; at >= 0 && begin < whole.size();) {
            std::size_t end = whole.find('/', begin);
            if (end == std::string::npos) end = whole.size();
            if (end > begin) {
                HandleGuard parent(enumeration_, at);
                at = enumeration_.openFolder(parent.get(), whole.substr(begin, end - begin), id);
            }
            begin = end + 1;
        }
        return at;
    }

    void startReadAhead() {
        const int threads = limits_.threads == 0 ? kDefaultWalkThreads : limits_.threads;
        if (threads <= 1 || !rules_->scansBelow(1)) return;
        detail::ReadAheadSettings settings;
        settings.threads = threads - 1;
        // Without stats the work of a warm folder is too small to share: threads
        // would only add the cost of handing folders over. They start working once
        // reads are seen to wait.
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        settings.runningAtFirst = limits_.runningAtFirst > 0 ? limits_.runningAtFirst
                                  : rules_->details() == EntryDetails::kKindOnly ? 0
                                                                                 : cores;
        // Workers, and handles kept for opening sub-folders by name, only within
        // what the descriptor limit leaves after the writer's own handles and a
        // margin for the caller: the writer can give up its own handles when
        // descriptors run out, but not the workers'.
        struct rlimit limit {};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            long spare = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 3 -
                         (maxOpen_ + 2) - 8;
            settings.threads = static_cast<int>(std::clamp(spare, 0L, long{settings.threads}));
            spare -= settings.threads;
            settings.maxKeptHandles =
                static_cast<int>(std::clamp(spare, 0L, long{detail::kMaxKeptHandles}));
        }
        if (settings.threads == 0) return;
        if (readAheadTried_ != nullptr) *readAheadTried_ = true;
        readAhead_ =
            std::make_unique<detail::ReadAhead>(settings, *rules_, walked_, enumeration_, stop_);
        if (!readAhead_->active()) readAhead_.reset();
    }

    // Enters a folder when the request's rules allow it and it was not walked yet
    // (else it was reached again through a link or mount): marks it walked.
    bool tryEnter(const FolderIdentity& id) {
        return rules_->mayEnter(id) && walked_.tryMarkWalked(id);
    }

    void enter(std::size_t parent, Pending next) {
        std::shared_ptr<detail::KeptHandle> via;  // the parent's handle a worker kept
        detail::WalkPosition order;
        if (next.ahead) {
            TakenFolder taken = readAhead_->take(std::move(next.ahead), enumeration_);
            order = taken.order;
            switch (taken.outcome) {
                case TakenFolder::Outcome::kRead:
                    if (tryEnter(taken.identity)) {
                        enterRead(std::move(next.name), taken);
                    } else {
                        readAhead_->drop(taken);
                    }
                    return;
                case TakenFolder::Outcome::kNotToEnter:
                    return;
                case TakenFolder::Outcome::kLeft:
                    via = std::move(taken.via);
                    break;
            }
        } else if (readAhead_) {
            order = detail::ChildPosition(frames_[parent].order, frames_[parent].next - 1);
        }
        FolderIdentity id;
        HandleGuard handle(enumeration_, via ? openCounting(via->get(), next.name, id, parent + 1)
                                             : openChild(parent, next.name, id));
        via.reset();
        if (handle.get() < 0) {
            if (handle.get() != kGone) report(-handle.get());
            return;
        }
        if (!tryEnter(id)) return;
        frames_.push_back(Frame{-1, id, std::move(next.name), path_.size(), {}, 0, order});
        frames_.back().handle = handle.release();
        ++open_;
        if (open_ > maxOpen_) evictOne(frames_.size() - 1);
        readTop();
    }

    // Opens the folder named `name` in frames_[parent], which may have no handle.
    // When the way back to the parent is gone (reported), the rest of the parent's
    // sub-folders are skipped and kGone is returned.
    static constexpr int kGone = -1000000;
    int openChild(std::size_t parent, const std::string& name, FolderIdentity& id) {
        if (frames_[parent].handle < 0) {
            if (frames_[parent].offeredAhead && path_.size() < PATH_MAX) {
                // With workers, most folders were never opened by the writer: one open
                // of the whole path beats reopening the way name by name.
                return openCounting(EntryEnumeration::kCurrentFolder, path_, id, parent + 1);
            }
            if (!rebuild(parent)) {
                frames_[parent].next = frames_[parent].pending.size();
                return kGone;
            }
        }
        return openCounting(frames_[parent].handle, name, id, parent);
    }

    // Opens `name` in `at`; when descriptors run out, gives up the writer's own
    // handles below `keep`, and at last the workers' (which then end).
    int openCounting(int at, const std::string& name, FolderIdentity& id, std::size_t keep) {
        int handle = enumeration_.openFolder(at, name, id);
        while (handle == -EMFILE || handle == -ENFILE) {
            if (!evictOne(keep) && !endWorkers()) break;
            handle = enumeration_.openFolder(at, name, id);
        }
        return handle;
    }

    // Ends the workers, whose descriptors the writer needs; false when none runs
    // (any more).
    bool endWorkers() {
        if (!readAhead_ || !readAhead_->active()) return false;
        readAhead_->endWorkers();
        return true;
    }

    // Queues the sub-folders of frames_[top] still to walk (a folder the writer read
    // itself), once read-ahead is at work: also those met before it took up work, so
    // that a wide folder does not stay on the writer alone.
    void offerRest(std::size_t top) {
        Frame& frame = frames_[top];
        frame.offeredAhead = true;
        std::vector<std::string> names;
        names.reserve(frame.pending.size() - frame.next);
        for (std::size_t i = frame.next; i < frame.pending.size(); ++i) {
            names.push_back(frame.pending[i].name);
        }
        auto tickets =
            readAhead_->queueChildren(std::string(path_.data(), frame.pathLength), frame.order,
                                      static_cast<int>(top + 1), names, frame.next);
        for (std::size_t i = 0; i < tickets.size(); ++i) {
            frame.pending[frame.next + i].ahead = std::move(tickets[i]);
        }
    }

    // A folder read ahead: its lines, made already, then its sub-folders as pending.
    void enterRead(std::string name, TakenFolder& taken) {
        frames_.push_back(
            Frame{-1, taken.identity, std::move(name), path_.size(), {}, 0, taken.order});
        Frame& frame = frames_.back();
        frame.offeredAhead = true;
        for (const std::string& piece : taken.lines) {
            for (std::size_t at = 0; at < piece.size() && !noteStop();) {
                sink_.append(detail::NextLine(piece, at));
            }
        }
        frame.pending = std::move(taken.subFolders);
        for (const detail::EntryFailure& failure : taken.failedEntries) {
            if (noteStop()) break;
            reportEntry(failure.name, failure.error);
        }
        readAhead_->release(taken);
        if (!noteStop() && taken.error != 0) report(taken.error);
    }

    // Gives up the handle of the shallowest open folder below `keep` (never the
    // start folder's). False when there is none to give up.
    bool evictOne(std::size_t keep) {
        while (lowestOpen_ < keep && lowestOpen_ < frames_.size() &&
               frames_[lowestOpen_].handle < 0) {
            ++lowestOpen_;
        }
        if (lowestOpen_ >= keep || lowestOpen_ >= frames_.size()) return false;
        enumeration_.closeFolder(frames_[lowestOpen_].handle);
        frames_[lowestOpen_].handle = -1;
        ++lowestOpen_;
        --open_;
        return true;
    }

    void pop() {
        const std::size_t top = frames_.size() - 1;
        Frame& child = frames_[top];
        // Not where read-ahead has the parent's other sub-folders: they need no handle.
        if (top > 0 && frames_[top - 1].handle < 0 && child.handle >= 0 &&
            !frames_[top - 1].offeredAhead) {
            // The cheap way back up; only trusted when it leads to the same folder.
            FolderIdentity id;
            const int handle = enumeration_.openParent(child.handle, id);
            if (handle >= 0 && id == frames_[top - 1].identity) {
                frames_[top - 1].handle = handle;
                ++open_;
                lowestOpen_ = std::min(lowestOpen_, top - 1);
            } else if (handle >= 0) {
                enumeration_.closeFolder(handle);
            }
        }
        if (child.handle >= 0) {
            enumeration_.closeFolder(child.handle);
            --open_;
        }
        frames_.pop_back();
        lowestOpen_ = std::max<std::size_t>(1, std::min(lowestOpen_, frames_.size()));
    }

    // Reopens frames_[target] name by name from the nearest folder below it that
    // holds a handle, checking each folder is still the one walked. False (reported)
    // when the way is gone.
    bool rebuild(std::size_t target) {
        std::size_t from = target - 1;
        while (frames_[from].handle < 0) --from;  // frames_[0] always holds one
        int handle = frames_[from].handle;
        for (std::size_t i = from + 1; i <= target; ++i) {
            FolderIdentity id;
            const int next = enumeration_.openFolder(handle, frames_[i].name, id);
            if (i > from + 1) enumeration_.closeFolder(handle);
            if (next >= 0 && !(id == frames_[i].identity)) {
                enumeration_.closeFolder(next);
                handle = -ESTALE;
            } else {
                handle = next;
            }
            if (handle < 0) {
                path_.resize(frames_[target].pathLength);
                report(-handle);
                return false;
            }
        }
        frames_[target].handle = handle;
        ++open_;
        lowestOpen_ = std::min(lowestOpen_, target);
        if (open_ > maxOpen_) evictOne(target);
        return true;
    }

    void readTop() {
        Frame& frame = frames_.back();
        const int depth = static_cast<int>(frames_.size());
        const auto began = std::chrono::steady_clock::now();
        std::size_t count = 0;
        int error = enumeration_.start(frame.handle, rules_->details(), rules_->hidden());
        reading_ = true;
        const NameOrder* order = rules_->nameOrder();
        std::size_t held = 0;  // entries in held_, when sorting
        heldFailures_.clear();
        if (error == 0) {
            lines_->setFolder(std::string_view(path_.data(), frame.pathLength));
            while (enumeration_.next(entry_, error)) {
                if (noteStop()) break;
                ++count;
                if (order != nullptr) {
                    // Held until the folder is read, then given in name order.
                    if (held == held_.size()) held_.emplace_back();
                    if (error != 0)
                        heldFailures_.push_back({static_cast<std::uint32_t>(held), error});
                    std::swap(held_[held++], entry_);
                    continue;
                }
                if (error != 0) reportEntry(entry_.name, error);
                // Given to read-ahead (offerRest) before the first one is walked.
                if (rules_->walksSubFolder(entry_.name, entry_.attributes, depth))
                    frame.pending.push_back(Pending{entry_.name, {}});
                emit(entry_);
            }
        }
        reading_ = false;
        enumeration_.close();
        if (order != nullptr && held > 0 && !noteStop()) {
            std::vector<std::uint32_t> sorted(held);
            for (std::uint32_t i = 0; i < held; ++i) sorted[i] = i;
            order->sort(sorted,
                        [this](std::uint32_t i) { return std::string_view(held_[i].name); });
            for (const std::uint32_t i : sorted) {
                if (noteStop()) break;
                if (!heldFailures_.empty()) reportHeldFailure(i);
                if (rules_->walksSubFolder(held_[i].name, held_[i].attributes, depth))
                    frame.pending.push_back(Pending{held_[i].name, {}});
                emit(held_[i]);
            }
        }
        if (readAhead_) {
            // One request per entry examined, else about one per 16 names read.
            readAhead_->paced(
                began, 2 + (rules_->details() == EntryDetails::kKindOnly ? count / 16 : count));
        }
        if (error != 0 && !noteStop()) report(error);
    }

    void emit(const FolderEntry& entry) {
        if (!rules_->shows(entry)) return;
        line_.clear();
        lines_->append(line_, entry);
        sink_.append(line_);
    }

    void report(int error) {
        if (observer_ == nullptr) return;
        observer_->cannotRead(path_.empty() && !request_.folder.empty() ? "/" : path_, error);
    }

    // An entry of the folder at path_ that could not be examined.
    void reportEntry(std::string_view name, int error) {
        if (observer_ == nullptr || !rules_->tellsFailureOf(name)) return;
        entryPath_.assign(path_).push_back('/');
        entryPath_.append(name);
        observer_->cannotExamine(entryPath_, error);
    }

    // Reports held_[index] when its examination failed (heldFailures_ is in index order).
    void reportHeldFailure(std::uint32_t index) {
        const auto it = std::lower_bound(
            heldFailures_.begin(), heldFailures_.end(), index,
            [](const HeldFailure& failure, std::uint32_t i) { return failure.index < i; });
        if (it != heldFailures_.end() && it->index == index)
            reportEntry(held_[index].name, it->error);
    }

    bool* readAheadTried_;
    const ListingRequest& request_;
    const std::stop_token stop_;
    LineSink& sink_;
    EntryEnumeration& enumeration_;
    WalkObserver* observer_;
    const WalkLimits limits_;
    const int maxOpen_;
    // Made once the start folder is open.
    std::optional<detail::WalkRules> rules_;
    std::optional<LineBuilder> lines_;

    std::vector<Frame> frames_;
    detail::LockedWalkedFolders walked_;  // shared with read-ahead's workers, who only ask
    std::unique_ptr<detail::ReadAhead> readAhead_;
    std::string path_;  // full path of the folder being entered or read
    FolderEntry entry_;
    std::vector<FolderEntry> held_;  // a folder's entries while sorting (kept for their room)
    // The held entries that could not be examined: few, so kept apart from held_.
    struct HeldFailure {
        std::uint32_t index;
        int error;
    };
    std::vector<HeldFailure> heldFailures_;
    std::string entryPath_;
    std::string line_;
    int open_ = 0;
    std::size_t lowestOpen_ = 1;
    bool reading_ = false;
    bool cut_ = false;
};

// Passes a walk's lines and reports on and counts them; after again(), leaves out as
// many as were passed on, which a walk of the same request on the same tree gives
// first again (the same lines and reports at every thread count).
class Resumable final : public LineSink, public WalkObserver {
  public:
    Resumable(LineSink& sink, WalkObserver* observer) : sink_(sink), observer_(observer) {}

    void append(std::string_view line) override {
        if (skipLines_ > 0) {
            --skipLines_;
            return;
        }
        sink_.append(line);
        ++lines_;
    }
    void cannotRead(std::string_view folder, int error) override {
        if (passReport()) observer_->cannotRead(folder, error);
    }
    void cannotExamine(std::string_view entry, int error) override {
        if (passReport()) observer_->cannotExamine(entry, error);
    }

    void again() {
        skipLines_ = lines_;
        skipReports_ = reports_;
    }

  private:
    bool passReport() {
        if (skipReports_ > 0) {
            --skipReports_;
            return false;
        }
        ++reports_;
        return observer_ != nullptr;
    }

    LineSink& sink_;
    WalkObserver* observer_;
    std::size_t lines_ = 0, reports_ = 0;
    std::size_t skipLines_ = 0, skipReports_ = 0;
};

WalkEnd Walk(const ListingRequest& request, LineSink& sink, EntryEnumeration& enumeration,
             const WalkOptions& options, bool* readAheadTried = nullptr) {
    Walker walker(request, sink, enumeration, options, readAheadTried);
    walker.run();
    return walker.cut() ? WalkEnd::kStopped : WalkEnd::kComplete;
}

}  // namespace

WalkEnd ListFolder(const ListingRequest& request, LineSink& sink, const WalkOptions& options) {
    std::optional<PosixEnumeration> posix;
    EntryEnumeration& enumeration =
        options.enumeration != nullptr ? *options.enumeration : posix.emplace(request.followLinks);
    if (options.limits.threads == 1) return Walk(request, sink, enumeration, options);

    // Workers cost memory a walk on one thread does not need: their stacks and
    // buffers, and the folders they read ahead. When memory runs out with them, the
    // walk ends and starts again on one thread alone, going on after what was given.
    // (A tree that changed meanwhile is listed as a walk over a changing tree
    // always is: each entry as it was when it was read.)
    Resumable given(sink, options.observer);
    WalkOptions threaded = options;
    threaded.observer = &given;
    bool readAheadTried = false;
    try {
        return Walk(request, given, enumeration, threaded, &readAheadTried);
    } catch (const std::bad_alloc&) {
        if (!readAheadTried) throw;  // one thread all along: that is all there is
    }
    given.again();
    WalkOptions alone = threaded;
    alone.limits.threads = 1;
    return Walk(request, given, enumeration, alone);
}

}  // namespace tavrin
