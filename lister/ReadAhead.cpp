#include "lister/ReadAhead.h"

#include <algorithm>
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

ReadAhead::ReadAhead(const ReadAheadSettings& settings, const WalkRules& rules,
                     EntryEnumeration& enumeration, std::stop_token stop)
    : settings_(settings), rules_(rules), stop_(std::move(stop)) {
    onStop_.emplace(stop_, std::function<void()>([this] {
                        {
                            std::lock_guard lock(mutex_);
                            ending_ = true;
                        }
                        workAvailable_.notify_all();
                        folderDone_.notify_all();
                    }));
    try {
        for (int i = 0; i < settings_.threads; ++i) {
            std::unique_ptr<EntryEnumeration> own = enumeration.forWorker();
            if (!own) break;
            enumerations_.push_back(std::move(own));
            EntryEnumeration* mine = enumerations_.back().get();
            workers_.emplace_back([this, mine] { work(*mine); });
        }
    } catch (const std::exception&) {
        // Out of threads or memory: the workers that started are enough (or none,
        // and the writer reads everything itself).
    }
    std::lock_guard lock(mutex_);
    allowed_ = std::min<std::size_t>(workers_.size(), std::max(0, settings_.runningAtFirst));
}

ReadAhead::~ReadAhead() {
    onStop_.reset();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    queue_.clear();  // kept handles close with the enumerations that opened them
}

void ReadAhead::stopWorkers() {
    keepHandles_ = false;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    for (const Queued& queued : queue_) queued.folder->parentHandle.reset();
    queue_.clear();
}

bool ReadAhead::stopping() const { return ending_.load(std::memory_order_relaxed); }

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

bool ReadAhead::insertWalked(const FolderIdentity& id) {
    std::lock_guard lock(mutex_);
    return walked_.insert(id);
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

std::vector<std::shared_ptr<AheadFolder>> ReadAhead::queueChildren(
    const std::string& folderPath, const WalkPosition& order, int depth,
    const std::vector<std::string>& names, std::size_t firstIndex) {
    std::vector<std::shared_ptr<AheadFolder>> children(names.size());
    if (!active()) return children;
    const auto parentPath = std::make_shared<const std::string>(folderPath);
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
        for (auto& child : children) {
            if (!child) continue;
            if (queue_.size() >= settings_.maxQueued) {
                child.reset();
                continue;
            }
            pushLocked(child);
            ++pushed;
        }
        pushed = wakeableLocked(pushed);
    }
    wake(pushed);
    return children;
}

AheadState ReadAhead::take(const std::shared_ptr<AheadFolder>& folder, EntryEnumeration& own,
                           std::shared_ptr<KeptHandle>& via) {
    for (;;) {
        std::shared_ptr<Examination> exam;
        std::shared_ptr<AheadFolder> other;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            if (folder->state == AheadState::kQueued && !stopping()) {
                folder->state = AheadState::kReading;  // read below, by the writer
                other = folder;
            } else if (folder->state != AheadState::kReading || stopping()) {
                if (folder->state == AheadState::kQueued) {
                    via = std::move(folder->parentHandle);
                    folder->state = AheadState::kLeft;
                } else if (folder->state == AheadState::kReading) {
                    folder->state = AheadState::kLeft;  // the worker that has it lets it go
                }
                return folder->state;
            } else if (!takeChunkLocked(exam, chunk)) {
                // While a worker reads the folder, the writer does a worker's job
                // rather than sleep: on a busy machine each sleep and wake-up costs
                // more than a small folder.
                if (!queue_.empty() && roomLocked()) other = popLocked();
                if (other) {
                    other->state = AheadState::kReading;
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

void ReadAhead::release(AheadFolder& folder) {
    std::size_t workers;
    {
        std::lock_guard lock(mutex_);
        --readFolders_;
        readBytes_ -= folder.bytes;
        folder.bytes = 0;
        workers = wakeableLocked(1);  // room for one more folder
    }
    wake(workers);
}

void ReadAhead::drop(AheadFolder& folder) {
    {
        std::lock_guard lock(mutex_);
        cancelLocked(folder);
    }
    workAvailable_.notify_all();
}

void ReadAhead::cancelLocked(AheadFolder& folder) {
    const AheadState was = std::exchange(folder.state, AheadState::kCancelled);
    if (was == AheadState::kRead) {
        --readFolders_;
        readBytes_ -= folder.bytes;
        folder.bytes = 0;
        folder.lines.clear();
    }
    // A folder still being read has its children already (queued as its names were
    // read): they go too.
    for (const auto& child : folder.children) {
        if (child && child->state != AheadState::kCancelled) cancelLocked(*child);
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
            workAvailable_.wait(lock, [this] { return stopping() || workForWorkerLocked(); });
            --idle_;
            if (stopping()) return;
            if (!takeChunkLocked(exam, chunk)) {
                folder = popLocked();
                if (!folder) continue;
                folder->state = AheadState::kReading;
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
