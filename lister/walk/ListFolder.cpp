#include "lister/walk/ListFolder.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lister/ahead/ReadAhead.h"
#include "lister/fs/Paths.h"
#include "lister/read/FolderReader.h"
#include "lister/thread/UsableCores.h"
#include "lister/walk/FolderStack.h"
#include "lister/walk/ItemLines.h"
#include "lister/walk/Resumable.h"
#include "lister/walk/WalkRules.h"
#include "lister/walk/WalkedFolders.h"

namespace tavrin {
namespace {

using detail::FolderChunk;
using detail::FolderFrame;
using detail::FolderReader;
using detail::FolderStack;
using detail::TakenFolder;

// A sub-folder still to walk: its name and, when workers read ahead, what they have
// of it (empty: the writer reads it itself).
using Pending = detail::AheadSubFolder;

// What the walk keeps of each folder on its way down besides what FolderStack
// keeps (the two grow and shrink together): the sub-folders still to walk, in
// order, and the folder's place in walking order, for read-ahead.
struct Level {
    std::vector<Pending> pending;
    std::size_t next = 0;
    detail::WalkPosition order;
};

// The writer: walks the tree depth first, reads each folder (or takes it from
// read-ahead) and gives its lines and reports in walking order.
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
          maxOpen_(std::max(2, options.limits.maxOpenFolders)),
          stack_(
              enumeration, maxOpen_,
              [this](std::size_t depth, int error) {
                  path_.resize(stack_[depth].pathLength);
                  report(error);
              },
              [this] { return endWorkers(); }) {}

    ~Walker() {
        // Also reached when the sink throws. The workers end (and close their
        // handles) first, after the folders still pending let go of the handles kept
        // for them; then no handle and no read of the writer outlives the walk (the
        // stack closes its own handles as it goes).
        for (Level& level : levels_) level.pending.clear();
        readAhead_.reset();  // before walked_, which it reads
        if (reading_) enumeration_.close();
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
        reader_.emplace(*rules_);
        if (rules_->late()) {
            items_.emplace(sink_, *rules_, enumeration_, limits_.holdMemory,
                           [this] { return noteStop(); });
        }
        walked_.tryMarkWalked(id);
        pushLevel({});
        stack_.push(FolderFrame{handle.release(), id, {}, path_.size(), false});
        tellEntering();
        startReadAhead();
        readTop();

        while (!stack_.empty() && !noteStop()) {
            const std::size_t top = stack_.size() - 1;
            if (levels_[top].next >= levels_[top].pending.size()) {
                pop();
                continue;
            }
            if (!stack_[top].subFoldersAhead && readAhead_ && readAhead_->engaged()) {
                offerRest(top);
            }
            Pending next = std::move(levels_[top].pending[levels_[top].next++]);
            path_.resize(stack_[top].pathLength);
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
        // On one or two processors a walk without stats is best left to the writer:
        // a warm folder's names are too little work to hand over there, and the
        // hand-over would only take the writer's processor. Workers start once
        // reads are seen to wait. With more processors the names are read in
        // parallel too, the writer keeping one of them, by at most
        // kNameWorkersAtFirst workers: a warm folder's names take a few
        // microseconds, and past four workers they spend more time waiting on
        // each other for the queue's lock than reading (measured on 8 and 15
        // processors: -j 16 took 1.3 times as long as 4 workers).
        const int cores = UsableCores();  // those given (taskset, cpusets), not the machine's
        const int forNames = cores > 2 ? std::min(cores - 1, kNameWorkersAtFirst) : 0;
        // On one processor a worker can only take turns with the writer, so the
        // writer starts alone there too, whatever the columns.
        settings.runningAtFirst = limits_.runningAtFirst > 0 ? limits_.runningAtFirst
                                  : !rules_->examines()      ? forNames
                                  : cores > 1                ? cores
                                                             : 0;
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
                static_cast<int>(std::clamp(spare, 0L, long{kMaxKeptFolderHandles}));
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

    // With late values, what waits for the folder completes once it was read, or
    // where it was not.
    void enter(std::size_t parent, Pending next) {
        if (!items_) return enterFolder(parent, std::move(next));
        items_->entering(next.name);
        enterFailed_ = false;
        enterFolder(parent, std::move(next));
        items_->entered(path_, enterFailed_);
    }

    void enterFolder(std::size_t parent, Pending next) {
        tellEntering();
        std::shared_ptr<detail::KeptHandle> via;  // the parent's handle a worker kept
        detail::WalkPosition order;
        if (next.ahead) {
            TakenFolder taken = readAhead_->take(std::move(next.ahead), enumeration_);
            order = taken.order;
            switch (taken.outcome) {
                case TakenFolder::Outcome::kRead:
                case TakenFolder::Outcome::kLines:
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
            order = detail::ChildPosition(levels_[parent].order, levels_[parent].next - 1);
        }
        FolderIdentity id;
        HandleGuard handle(enumeration_,
                           via ? stack_.openCounting(via->get(), next.name, id, parent + 1)
                               : stack_.openChild(parent, next.name, path_, id));
        via.reset();
        if (handle.get() == FolderStack::kWayGone) {
            // Told already; the parent's other sub-folders cannot be reached either.
            levels_[parent].next = levels_[parent].pending.size();
            enterFailed_ = true;
            return;
        }
        if (handle.get() < 0) {
            report(-handle.get());
            enterFailed_ = true;
            return;
        }
        if (!tryEnter(id)) return;
        pushLevel(Level{{}, 0, order});
        stack_.push(FolderFrame{handle.release(), id, std::move(next.name), path_.size(), false});
        readTop();
    }

    // Ends the workers, whose descriptors the writer needs; false when none runs
    // (any more).
    bool endWorkers() {
        if (!readAhead_ || !readAhead_->active()) return false;
        readAhead_->endWorkers();
        return true;
    }

    // Queues the sub-folders of the folder at `top` still to walk (a folder the
    // writer read itself), once read-ahead is at work: also those met before it took
    // up work, so that a wide folder does not stay on the writer alone.
    void offerRest(std::size_t top) {
        Level& level = levels_[top];
        stack_[top].subFoldersAhead = true;
        std::vector<std::string> names;
        names.reserve(level.pending.size() - level.next);
        for (std::size_t i = level.next; i < level.pending.size(); ++i) {
            names.push_back(level.pending[i].name);
        }
        auto tickets =
            readAhead_->queueChildren(std::string(path_.data(), stack_[top].pathLength),
                                      level.order, static_cast<int>(top + 1), names, level.next);
        for (std::size_t i = 0; i < tickets.size(); ++i) {
            level.pending[level.next + i].ahead = std::move(tickets[i]);
        }
    }

    // A folder read ahead: its lines, made already or (kLines) taken chunk by chunk
    // as they are made, then its sub-folders as pending.
    void enterRead(std::string name, TakenFolder& taken) {
        pushLevel(Level{{}, 0, taken.order});
        stack_.push(FolderFrame{-1, taken.identity, std::move(name), path_.size(), true});
        if (items_) items_->folderStarts();
        if (taken.outcome == TakenFolder::Outcome::kLines) {
            while (!noteStop() && readAhead_->nextChunk(taken, chunk_, enumeration_)) give(chunk_);
            if (taken.outcome != TakenFolder::Outcome::kRead) return;  // stopped
        }
        levels_.back().pending = std::move(taken.subFolders);
        for (std::size_t chunk = taken.given; chunk < taken.chunks.size(); ++chunk) {
            if (noteStop()) break;
            give(taken.chunks[chunk]);
        }
        readAhead_->release(taken);
        if (!noteStop() && taken.error != 0) report(taken.error);
        if (items_) items_->folderRead(taken.error, path_);
    }

    void pushLevel(Level level) {
        levels_.push_back(std::move(level));
        if (items_) items_->pushFolder();
    }

    void pop() {
        if (items_) items_->popFolder();
        stack_.pop();
        levels_.pop_back();
    }

    // Reads the folder on top of the stack with the reader: streamed when it is
    // listed in the order read, else held whole and given in its order.
    void readTop() {
        FolderFrame& frame = stack_.top();
        std::vector<Pending>& pending = levels_.back().pending;
        if (readAhead_) readAhead_->beginOwnRead();
        FolderReader& reader = *reader_;
        reader.begin(std::string_view(path_.data(), frame.pathLength),
                     static_cast<int>(stack_.size()));
        int error = 0;
        if (items_) items_->folderStarts();
        if (rules_->nameOrder() == nullptr) {
            error = reader.startStream(enumeration_, frame.handle);
            reading_ = true;
            // One entry at a time: each line goes out as soon as it is made. The
            // sub-folders are pending as they are met, to be given to read-ahead
            // (offerRest) before the first one is walked.
            while (!noteStop() && reader.streamChunk(enumeration_, chunk_, subFolders_, 1)) {
                for (std::string& name : subFolders_)
                    pending.push_back(Pending{std::move(name), {}});
                subFolders_.clear();
                give(chunk_);
            }
            reading_ = false;
            error = reader.endStream(enumeration_);
        } else {
            error = reader.readAll(enumeration_, frame.handle, FolderReader::Details::kWhileReading,
                                   [this] { return !noteStop(); });
            if (!reader.cut()) {
                reader.order();
                const auto always = [] { return true; };
                for (std::size_t chunk = 0; chunk < reader.chunks() && !noteStop(); ++chunk) {
                    reader.makeChunk(enumeration_, chunk, chunk_, always);
                    give(chunk_);
                }
                for (const std::uint32_t place : reader.subFolders()) {
                    if (!reader.gone(place))
                        pending.push_back(Pending{std::string(reader.nameAt(place)), {}});
                }
            }
        }
        if (readAhead_) {
            // One request per entry examined, else about one per 16 names read.
            const std::size_t count = reader.entriesRead();
            readAhead_->endOwnRead(2 + (!rules_->examines() ? count / 16 : count));
        }
        if (error != 0 && !noteStop()) report(error);
        if (items_) items_->folderRead(error, std::string_view(path_.data(), frame.pathLength));
    }

    // Gives a chunk's lines to the sink and its failures to the observer, each
    // failure before the line of its entry, as long as no stop is requested.
    void give(const FolderChunk& chunk) {
        std::size_t at = 0;
        if (chunk.failures.empty() && chunk.waiting.empty()) {
            // The usual chunk: lines alone.
            for (std::size_t line = 0; line < chunk.lines.count() && !noteStop(); ++line) {
                out(chunk.lines.next(at));
            }
            if (items_) items_->counted(chunk);
            return;
        }
        if (items_) items_->counted(chunk);
        auto waiting = chunk.waiting.begin();
        std::size_t line = 0;
        auto failure = chunk.failures.begin();
        for (;;) {
            for (; failure != chunk.failures.end() && failure->beforeLine == line; ++failure) {
                if (noteStop()) return;
                reportEntry(failure->name, failure->error);
            }
            if (line == chunk.lines.count() || noteStop()) return;
            if (waiting != chunk.waiting.end() && waiting->line == line) {
                items_->appendWaiting(chunk.lines.next(at), *waiting++);
            } else {
                out(chunk.lines.next(at));
            }
            ++line;
        }
    }

    void out(std::string_view line) {
        if (items_) {
            items_->append(line);
        } else {
            sink_.append(line);
        }
    }

  public:
    // Completes what still waits and gives out what is held, once the walk ended.
    void finish() {
        if (items_) items_->finish();
    }

  private:
    void tellEntering() {
        if (observer_ != nullptr) observer_->entering(path_.empty() ? "/" : path_);
    }

    void report(int error) {
        if (observer_ == nullptr) return;
        observer_->cannotRead(path_.empty() && !request_.folder.empty() ? "/" : path_, error);
    }

    // An entry of the folder at path_ that could not be examined.
    void reportEntry(std::string_view name, int error) {
        if (observer_ == nullptr) return;
        entryPath_.assign(path_).push_back('/');
        entryPath_.append(name);
        observer_->cannotExamine(entryPath_, error);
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
    std::optional<FolderReader> reader_;

    std::string path_;  // full path of the folder being entered or read
    FolderStack stack_;
    std::vector<Level> levels_;           // one per folder on the stack
    detail::LockedWalkedFolders walked_;  // shared with read-ahead's workers, who only ask
    std::unique_ptr<detail::ReadAhead> readAhead_;
    FolderChunk chunk_;                    // the chunk being given, kept for its room
    std::vector<std::string> subFolders_;  // the sub-folders of a streamed chunk
    std::string entryPath_;
    std::optional<detail::ItemLines> items_;  // with late columns
    bool reading_ = false;
    bool cut_ = false;
    bool enterFailed_ = false;  // the folder being entered could not be opened
};

WalkEnd Walk(const ListingRequest& request, LineSink& sink, EntryEnumeration& enumeration,
             const WalkOptions& options, bool* readAheadTried = nullptr) {
    Walker walker(request, sink, enumeration, options, readAheadTried);
    walker.run();
    walker.finish();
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
    detail::Resumable given(sink, options.observer);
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
