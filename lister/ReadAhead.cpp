#include "lister/ReadAhead.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "lister/ReadAheadInternal.h"

namespace tavrin::detail {
namespace {

// Heap order: the folder the walk needs first on top.
template <typename Queued>
bool laterInWalk(const Queued& a, const Queued& b) {
    return b.order < a.order;
}

// The moves the table in ReadAhead.h allows.
constexpr bool MayMove(AheadState from, AheadState to) {
    using S = AheadState;
    switch (from) {
        case S::kQueued:
            return to == S::kReading || to == S::kTaken || to == S::kCancelled;
        case S::kReading:
            return to == S::kRead || to == S::kNotToEnter || to == S::kLeft || to == S::kTaken ||
                   to == S::kCancelled;
        case S::kRead:
        case S::kNotToEnter:
        case S::kLeft:
            return to == S::kTaken || to == S::kCancelled;
        case S::kTaken:
        case S::kCancelled:
            return false;
    }
    return false;
}

}  // namespace

WalkPosition ChildPosition(const WalkPosition& parent, std::size_t index) {
    WalkPosition child = parent;
    if (parent.levels < kPositionLevels) {
        const std::uint64_t number = std::min<std::size_t>(index, 0xFFFF);
        const std::uint32_t level = parent.levels;
        child.words[level / 4] |= number << (48 - 16 * (level % 4));
        child.levels = level + 1;
    }
    return child;
}

void PackLine(std::string& out, std::string_view line) {
    const auto size = static_cast<std::uint32_t>(line.size());
    const std::size_t at = out.size();
    out.resize(at + sizeof size + line.size());
    std::memcpy(out.data() + at, &size, sizeof size);
    std::memcpy(out.data() + at + sizeof size, line.data(), line.size());
}

std::string_view NextLine(const std::string& in, std::size_t& at) {
    std::uint32_t size;
    std::memcpy(&size, in.data() + at, sizeof size);
    at += sizeof size;
    const std::string_view line(in.data() + at, size);
    at += size;
    return line;
}

const WalkPosition& AheadTicket::order() const { return folder_->order; }

ReadAhead::ReadAhead(const ReadAheadSettings& settings, const WalkRules& rules,
                     const LockedWalkedFolders& walked, EntryEnumeration& enumeration,
                     std::stop_token stop)
    : settings_(settings), rules_(rules), walked_(walked), stop_(std::move(stop)) {
    onStop_.emplace(stop_, std::function<void()>([this] {
                        // Taking the lock orders this wake-up after any waiter's look
                        // at stop_, so none sleeps through it.
                        { std::lock_guard lock(mutex_); }
                        workAvailable_.notify_all();
                        folderDone_.notify_all();
                    }));
    try {
        // Room first: a started worker must never be dropped unjoined.
        workers_.reserve(static_cast<std::size_t>(std::max(0, settings_.threads)));
        for (int i = 0; i < settings_.threads; ++i) {
            std::unique_ptr<EntryEnumeration> own = enumeration.forWorker();
            if (!own) break;
            enumerations_.push_back(std::move(own));
            EntryEnumeration* mine = enumerations_.back().get();
            workers_.push_back(std::make_unique<WorkerThread>([this, mine] { work(*mine); }));
        }
    } catch (const std::exception&) {
        // Out of threads or memory (a thread limit, an address-space limit): the
        // workers that started are enough (or none, and the writer reads
        // everything itself).
    }
    std::lock_guard lock(mutex_);
    allowed_ = std::min<std::size_t>(workers_.size(), std::max(0, settings_.runningAtFirst));
}

ReadAhead::~ReadAhead() {
    onStop_.reset();
    {
        std::lock_guard lock(mutex_);
        workersEnding_ = true;
    }
    workAvailable_.notify_all();
    for (const auto& worker : workers_) worker->join();
    queue_.clear();  // kept handles close with the enumerations that opened them
}

void ReadAhead::endWorkers() {
    keepHandles_ = false;
    {
        std::lock_guard lock(mutex_);
        workersEnding_ = true;
    }
    workAvailable_.notify_all();
    for (const auto& worker : workers_) worker->join();
    workers_.clear();
    // Every folder the writer may still take that holds a kept handle is queued:
    // a reader gives up its parent's handle as it opens the folder.
    std::lock_guard lock(mutex_);
    for (const Queued& queued : queue_) queued.folder->parentHandle.reset();
    queue_.clear();
}

bool ReadAhead::quitting() const {
    return workersEnding_.load(std::memory_order_relaxed) || stop_.stop_requested();
}

bool ReadAhead::roomLocked() const {
    return readFolders_ < settings_.maxFolders && readBytes_ < settings_.maxBytes;
}

bool ReadAhead::workForWorkerLocked() const {
    return running_ < allowed_ && (!exams_.empty() || (!queue_.empty() && roomLocked()));
}

void ReadAhead::paced(std::chrono::steady_clock::time_point began, std::size_t requests) {
    using namespace std::chrono_literals;
    // A request answered from memory takes a few microseconds; one that waits for a
    // disk or a network far longer. One slow task says little (the thread may just
    // have lost its core for a while), so what counts is the share of recent tasks
    // that waited, in 1/1024ths, each task weighing 1/16.
    const bool waited = std::chrono::steady_clock::now() - began > 200us + 20us * requests;
    const int share = waitingShare_.load(std::memory_order_relaxed);
    const int now = share + ((waited ? 1024 : 0) - share) / 16;
    waitingShare_.store(now, std::memory_order_relaxed);
    if (waited && now > 256) {
        {
            std::lock_guard lock(mutex_);
            if (allowed_ >= workers_.size()) return;
            ++allowed_;
        }
        workAvailable_.notify_one();
    } else if (!waited && now < 64 &&
               quickTasks_.fetch_add(1, std::memory_order_relaxed) % 64 == 63) {
        std::lock_guard lock(mutex_);
        if (allowed_ > static_cast<std::size_t>(std::max(0, settings_.runningAtFirst))) --allowed_;
    }
}

bool ReadAhead::engaged() const { return allowed_.load(std::memory_order_relaxed) > 0; }

std::size_t ReadAhead::wakeableLocked(std::size_t tasks) const {
    // One worker per new task, and only workers that may run and are asleep: a
    // worker woken only to find it may not run costs two context switches for
    // nothing.
    const std::size_t spare = allowed_ > running_ ? allowed_ - running_ : 0;
    return std::min({tasks, spare, idle_});
}

void ReadAhead::wake(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) workAvailable_.notify_one();
}

void ReadAhead::moveLocked(AheadFolder& folder, AheadState to) {
    assert(MayMove(folder.state, to));
    folder.state = to;
}

void ReadAhead::pushLocked(std::shared_ptr<AheadFolder> folder) {
    queue_.push_back(Queued{folder->order, std::move(folder)});
    std::push_heap(queue_.begin(), queue_.end(), laterInWalk<Queued>);
}

std::shared_ptr<AheadFolder> ReadAhead::popLocked() {
    while (!queue_.empty()) {
        std::pop_heap(queue_.begin(), queue_.end(), laterInWalk<Queued>);
        std::shared_ptr<AheadFolder> folder = std::move(queue_.back().folder);
        queue_.pop_back();
        if (folder->state == AheadState::kQueued) return folder;
    }
    return nullptr;
}

std::vector<AheadTicket> ReadAhead::queueChildren(const std::string& folderPath,
                                                  const WalkPosition& order, int depth,
                                                  const std::vector<std::string>& names,
                                                  std::size_t firstIndex) {
    std::vector<AheadTicket> tickets(names.size());
    if (!active()) return tickets;
    const auto parentPath = std::make_shared<const std::string>(folderPath);
    std::vector<std::shared_ptr<AheadFolder>> children(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!FitsOnePath(folderPath, names[i])) continue;
        auto child = std::make_shared<AheadFolder>();
        child->parentPath = parentPath;
        child->name = names[i];
        child->order = ChildPosition(order, firstIndex + i);
        child->depth = depth + 1;
        children[i] = std::move(child);
    }
    std::size_t pushed = 0;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!children[i] || queue_.size() >= settings_.maxQueued) continue;
            pushLocked(children[i]);
            tickets[i] = AheadTicket(std::move(children[i]));
            ++pushed;
        }
        pushed = wakeableLocked(pushed);
    }
    wake(pushed);
    return tickets;
}

TakenFolder ReadAhead::take(AheadTicket ticket, EntryEnumeration& own) {
    const std::shared_ptr<AheadFolder> folder = std::move(ticket.folder_);
    for (;;) {
        std::shared_ptr<Examination> exam;
        std::shared_ptr<AheadFolder> other;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            const bool quit = quitting();
            if (folder->state == AheadState::kQueued && !quit) {
                moveLocked(*folder, AheadState::kReading);  // read below, by the writer
                other = folder;
            } else if (folder->state != AheadState::kReading || quit) {
                // Read, found not to enter, given up, or no longer to wait for: a
                // reader still at it throws its results away.
                return takenLocked(*folder);
            } else if (!takeChunkLocked(exam, chunk)) {
                // While a worker reads the folder, the writer does a worker's job
                // rather than sleep: on a busy machine each sleep and wake-up costs
                // more than a small folder.
                if (!queue_.empty() && roomLocked()) other = popLocked();
                if (other) {
                    moveLocked(*other, AheadState::kReading);
                } else {
                    folderDone_.wait(lock);
                    continue;
                }
            }
        }
        if (exam) {
            examineChunk(own, *exam, chunk, true);
        } else {
            readOne(own, other);
            if (other != folder) folderDone_.notify_all();
        }
    }
}

TakenFolder ReadAhead::takenLocked(AheadFolder& folder) {
    TakenFolder taken;
    taken.order = folder.order;
    switch (folder.state) {
        case AheadState::kRead:
            taken.outcome = TakenFolder::Outcome::kRead;
            taken.identity = folder.identity;
            taken.lines = std::move(folder.lines);
            taken.error = folder.error;
            taken.failedEntries = std::move(folder.failedEntries);
            taken.bytes = folder.bytes;
            taken.subFolders.reserve(folder.subFolders.size());
            for (std::size_t i = 0; i < folder.subFolders.size(); ++i) {
                taken.subFolders.push_back(
                    {std::move(folder.subFolders[i]), AheadTicket(std::move(folder.children[i]))});
            }
            folder.subFolders.clear();
            folder.children.clear();
            break;
        case AheadState::kNotToEnter:
            taken.outcome = TakenFolder::Outcome::kNotToEnter;
            taken.identity = folder.identity;
            break;
        case AheadState::kQueued:
            taken.outcome = TakenFolder::Outcome::kLeft;
            taken.via = std::move(folder.parentHandle);
            break;
        default:  // kReading (its reader lets it go), kLeft
            taken.outcome = TakenFolder::Outcome::kLeft;
            break;
    }
    moveLocked(folder, AheadState::kTaken);
    return taken;
}

void ReadAhead::forgetLocked(std::size_t bytes) {
    --readFolders_;
    readBytes_ -= bytes;
}

void ReadAhead::release(TakenFolder& folder) {
    if (folder.outcome != TakenFolder::Outcome::kRead) return;
    std::size_t workers;
    {
        std::lock_guard lock(mutex_);
        forgetLocked(std::exchange(folder.bytes, 0));
        workers = wakeableLocked(1);  // room for one more folder
    }
    wake(workers);
}

void ReadAhead::drop(TakenFolder& folder) {
    {
        std::lock_guard lock(mutex_);
        if (folder.outcome == TakenFolder::Outcome::kRead) {
            forgetLocked(std::exchange(folder.bytes, 0));
        }
        for (AheadSubFolder& sub : folder.subFolders) {
            if (sub.ahead && sub.ahead.folder_->state != AheadState::kCancelled) {
                cancelLocked(*sub.ahead.folder_);
            }
        }
    }
    folder.subFolders.clear();
    workAvailable_.notify_all();
}

void ReadAhead::cancelLocked(AheadFolder& folder) {
    if (folder.state == AheadState::kRead) {
        forgetLocked(folder.bytes);
        folder.bytes = 0;
        folder.lines.clear();
    }
    moveLocked(folder, AheadState::kCancelled);
    cancelChildrenLocked(folder);
}

void ReadAhead::cancelChildrenLocked(AheadFolder& folder) {
    // A folder still being read has its children already (queued as its names were
    // read): they go too.
    for (const auto& child : folder.children) {
        if (child && child->state != AheadState::kCancelled && child->state != AheadState::kTaken) {
            cancelLocked(*child);
        }
    }
    folder.children.clear();
}

bool ReadAhead::takeChunkLocked(std::shared_ptr<Examination>& exam, std::size_t& chunk) {
    auto it = exams_.begin();
    if (exam) {
        it = std::find(exams_.begin(), exams_.end(), exam);
    } else if (!exams_.empty()) {
        // The folder the walk needs first.
        it = std::min_element(exams_.begin(), exams_.end(),
                              [](const auto& a, const auto& b) { return a->order < b->order; });
    }
    if (it == exams_.end()) return false;
    exam = *it;
    chunk = exam->taken++;
    if (exam->taken == exam->chunks) exams_.erase(it);
    return true;
}

void ReadAhead::work(EntryEnumeration& enumeration) {
    bool ran = false;  // the loop's last task is still counted in running_
    for (;;) {
        std::shared_ptr<AheadFolder> folder;
        std::shared_ptr<Examination> exam;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            if (std::exchange(ran, false)) --running_;  // counted here to lock once a task
            ++idle_;
            workAvailable_.wait(lock, [this] { return quitting() || workForWorkerLocked(); });
            --idle_;
            if (quitting()) return;
            if (!takeChunkLocked(exam, chunk)) {
                folder = popLocked();
                if (!folder) continue;
                moveLocked(*folder, AheadState::kReading);
            }
            ++running_;
            ran = true;
        }
        if (exam) {
            examineChunk(enumeration, *exam, chunk, true);
        } else {
            readOne(enumeration, folder);
            folderDone_.notify_all();
        }
    }
}

}  // namespace tavrin::detail
