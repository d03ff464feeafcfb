#include "lister/ahead/AheadQueue.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tavrin::detail {
namespace {

// Heap order: the folder the walk needs first on top.
template <typename Queued>
bool laterInWalk(const Queued& a, const Queued& b) {
    return b.order < a.order;
}

}  // namespace

AheadQueue::AheadQueue(const ReadAheadSettings& settings, const WalkRules& rules,
                       const LockedWalkedFolders& walked, EntryEnumeration& enumeration,
                       std::stop_token stop)
    : settings_(settings),
      rules_(rules),
      walked_(walked),
      stop_(std::move(stop)),
      goOn_([this] { return !quitting(); }),
      pacing_(static_cast<std::size_t>(std::max(0, settings.runningAtFirst))) {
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
    pacing_.start(workers_.size());
}

AheadQueue::~AheadQueue() {
    onStop_.reset();
    {
        std::lock_guard lock(mutex_);
        workersEnding_ = true;
    }
    workAvailable_.notify_all();
    for (const auto& worker : workers_) worker->join();
    queue_.clear();  // kept handles close with the enumerations that opened them
}

void AheadQueue::endWorkers() {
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

bool AheadQueue::quitting() const {
    return workersEnding_.load(std::memory_order_relaxed) || stop_.stop_requested();
}

bool AheadQueue::roomLocked() const {
    return budget_.folders < settings_.maxFolders && budget_.bytes < settings_.maxBytes;
}

bool AheadQueue::workForWorkerLocked() const {
    return running_ < pacing_.allowed() && (!reads_.empty() || (!queue_.empty() && roomLocked()));
}

void AheadQueue::paced(WorkerPacing::Clock::time_point began, std::size_t requests) {
    const int change = pacing_.told(began, requests);
    if (change == 0) return;
    bool raised;
    {
        std::lock_guard lock(mutex_);
        raised = pacing_.apply(change) && change > 0;
    }
    if (raised) workAvailable_.notify_one();
}

std::size_t AheadQueue::wakeableLocked(std::size_t tasks) const {
    // One worker per new task, and only workers that may run and are asleep: a
    // worker woken only to find it may not run costs two context switches for
    // nothing.
    const std::size_t allowed = pacing_.allowed();
    const std::size_t spare = allowed > running_ ? allowed - running_ : 0;
    return std::min({tasks, spare, idle_});
}

void AheadQueue::wake(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) workAvailable_.notify_one();
}

void AheadQueue::pushLocked(std::shared_ptr<AheadFolder> folder) {
    queue_.push_back(Queued{folder->order, std::move(folder)});
    std::push_heap(queue_.begin(), queue_.end(), laterInWalk<Queued>);
}

std::shared_ptr<AheadFolder> AheadQueue::popLocked() {
    while (!queue_.empty()) {
        std::pop_heap(queue_.begin(), queue_.end(), laterInWalk<Queued>);
        std::shared_ptr<AheadFolder> folder = std::move(queue_.back().folder);
        queue_.pop_back();
        if (folder->state == AheadState::kQueued) return folder;
    }
    return nullptr;
}

std::vector<AheadTicket> AheadQueue::queueChildren(const std::string& folderPath,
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

TakenFolder AheadQueue::take(AheadTicket ticket, EntryEnumeration& own) {
    const std::shared_ptr<AheadFolder> folder = std::move(ticket.folder_);
    for (;;) {
        std::shared_ptr<SharedRead> read;
        std::shared_ptr<AheadFolder> other;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            const bool quit = quitting();
            if (folder->state == AheadState::kQueued && !quit) {
                folder->moveTo(AheadState::kReading);  // read below, by the writer
                other = folder;
            } else if (folder->state != AheadState::kReading || quit) {
                // Read, found not to enter, given up, or no longer to wait for: a
                // reader still at it throws its results away.
                return folder->take();
            } else if (!takeChunkLocked(read, chunk)) {
                // While a worker reads the folder, the writer does a worker's job
                // rather than sleep: on a busy machine each sleep and wake-up costs
                // more than a small folder.
                if (!queue_.empty() && roomLocked()) other = popLocked();
                if (other) {
                    other->moveTo(AheadState::kReading);
                } else {
                    folderDone_.wait(lock);
                    continue;
                }
            }
        }
        if (read) {
            makeChunk(own, *read, chunk, true);
        } else {
            readOne(own, other);
            if (other != folder) folderDone_.notify_all();
        }
    }
}

void AheadQueue::release(TakenFolder& folder) {
    if (folder.outcome != TakenFolder::Outcome::kRead) return;
    std::size_t workers;
    {
        std::lock_guard lock(mutex_);
        budget_.forget(std::exchange(folder.bytes, 0));
        workers = wakeableLocked(1);  // room for one more folder
    }
    wake(workers);
}

void AheadQueue::drop(TakenFolder& folder) {
    {
        std::lock_guard lock(mutex_);
        if (folder.outcome == TakenFolder::Outcome::kRead) {
            budget_.forget(std::exchange(folder.bytes, 0));
        }
        for (AheadSubFolder& sub : folder.subFolders) {
            if (sub.ahead && sub.ahead.folder_->state != AheadState::kCancelled) {
                sub.ahead.folder_->cancel(budget_);
            }
        }
    }
    folder.subFolders.clear();
    workAvailable_.notify_all();
}

bool AheadQueue::takeChunkLocked(std::shared_ptr<SharedRead>& read, std::size_t& chunk) {
    auto it = reads_.begin();
    if (read) {
        it = std::find(reads_.begin(), reads_.end(), read);
    } else if (!reads_.empty()) {
        // The folder the walk needs first.
        it = std::min_element(reads_.begin(), reads_.end(),
                              [](const auto& a, const auto& b) { return a->order < b->order; });
    }
    if (it == reads_.end()) return false;
    read = *it;
    chunk = read->taken++;
    if (read->taken == read->chunks.size()) reads_.erase(it);
    return true;
}

void AheadQueue::work(EntryEnumeration& enumeration) {
    bool ran = false;  // the loop's last task is still counted in running_
    for (;;) {
        std::shared_ptr<AheadFolder> folder;
        std::shared_ptr<SharedRead> read;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            if (std::exchange(ran, false)) --running_;  // counted here to lock once a task
            ++idle_;
            workAvailable_.wait(lock, [this] { return quitting() || workForWorkerLocked(); });
            --idle_;
            if (quitting()) return;
            if (!takeChunkLocked(read, chunk)) {
                folder = popLocked();
                if (!folder) continue;
                folder->moveTo(AheadState::kReading);
            }
            ++running_;
            ran = true;
        }
        if (read) {
            makeChunk(enumeration, *read, chunk, true);
        } else {
            readOne(enumeration, folder);
            folderDone_.notify_all();
        }
    }
}

void AheadQueue::readOne(EntryEnumeration& enumeration,
                         const std::shared_ptr<AheadFolder>& folder) {
    // Whatever goes wrong here (no descriptor left, no memory), the writer reads the
    // folder itself and meets the same failure in the walk's own order.
    AheadState outcome = AheadState::kLeft;
    FolderIdentity identity;
    const auto began = pacing_.now();
    try {
        int handle;
        if (folder->parentHandle) {
            handle = enumeration.openFolder(folder->parentHandle->get(), folder->name, identity);
            folder->parentHandle.reset();
        } else {
            handle = enumeration.openFolder(EntryEnumeration::kCurrentFolder,
                                            *folder->parentPath + "/" + folder->name, identity);
        }
        if (handle >= 0) {
            HandleGuard guard(enumeration, handle);
            // The walked set only grows, and only in walking order: a folder walked
            // already now is walked already when the writer gets here.
            if (!rules_.mayEnter(identity) || walked_.contains(identity)) {
                outcome = AheadState::kNotToEnter;
            } else if (readOpen(enumeration, folder, guard, identity, began)) {
                return;
            }
        } else {
            paced(began, 1);
        }
    } catch (const std::exception&) {
        outcome = AheadState::kLeft;
    }
    std::lock_guard lock(mutex_);
    if (folder->state != AheadState::kReading) return;
    folder->cancelChildren(budget_);  // queued before the read failed
    folder->identity = identity;
    folder->moveTo(outcome);
}

bool AheadQueue::readOpen(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder,
                          HandleGuard& handle, const FolderIdentity& identity,
                          WorkerPacing::Clock::time_point began) {
    const auto shared =
        std::make_shared<const std::string>(*folder->parentPath + "/" + folder->name);
    const std::string& path = *shared;
    auto read = std::make_shared<SharedRead>(rules_);
    read->order = folder->order;
    FolderReader& reader = read->reader;
    reader.begin(path, folder->depth);

    // The names first (and the kinds: links are followed here), so that the
    // sub-folders can be queued before the entries are examined: on a slow file
    // system a chain of folders is otherwise read one stat after another. A folder
    // too big to hold is left to the writer, which streams it.
    const int error = reader.readAll(
        enumeration, handle.get(), FolderReader::Details::kAfterReading,
        [this, &reader] { return !quitting() && reader.entriesRead() < kMaxReadAheadEntries; });
    if (reader.cut()) return false;
    paced(began, 2 + reader.entriesRead() / 16);  // open, read, and the names
    reader.order();
    const std::vector<std::uint32_t>& subFolderAt = reader.subFolders();

    std::shared_ptr<KeptHandle> kept;
    if (!subFolderAt.empty() && keepHandles_ &&
        kept_.fetch_add(1, std::memory_order_relaxed) < settings_.maxKeptHandles) {
        try {
            kept = std::make_shared<KeptHandle>(enumeration, handle.get(), kept_);
            handle.release();  // only once the kept handle owns it
        } catch (...) {
            kept_.fetch_sub(1, std::memory_order_relaxed);
            throw;
        }
    } else if (!subFolderAt.empty() && keepHandles_) {
        kept_.fetch_sub(1, std::memory_order_relaxed);
    }

    std::vector<std::shared_ptr<AheadFolder>> children(subFolderAt.size());
    for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
        const std::string_view name = reader.nameAt(subFolderAt[i]);
        if (!kept && !FitsOnePath(path, name)) continue;
        auto child = std::make_shared<AheadFolder>();
        child->parentPath = shared;
        child->parentHandle = kept;
        child->name = name;
        child->order = ChildPosition(folder->order, i);
        child->depth = folder->depth + 1;
        children[i] = std::move(child);
    }
    if (!queueFound(*folder, children)) return false;

    // Then the entries' details and lines, a chunk at a time; idle workers help with
    // a big folder's chunks. Every chunk is finished (also when stopping) before the
    // handle can close.
    read->chunks.resize(reader.chunks());
    if (read->chunks.size() == 1 || !active()) {
        // Nobody else sees this folder's entries: no lock needed for them.
        for (std::size_t chunk = 0; chunk < read->chunks.size(); ++chunk) {
            makeChunk(enumeration, *read, chunk, false);
        }
    } else {
        std::size_t helpers;
        {
            std::lock_guard lock(mutex_);
            reads_.push_back(read);
            helpers = wakeableLocked(read->chunks.size() - 1);
        }
        wake(helpers);
        for (;;) {
            std::size_t chunk;
            {
                std::lock_guard lock(mutex_);
                if (!takeChunkLocked(read, chunk)) break;
            }
            makeChunk(enumeration, *read, chunk, true);
        }
        std::unique_lock lock(mutex_);
        chunkDone_.wait(lock, [&] { return read->done == read->chunks.size(); });
    }
    if (read->failed) throw std::bad_alloc();
    if (read->cut) return false;

    // The sub-folders gone since their names were read are not walked.
    std::vector<std::string> subFolders;
    subFolders.reserve(subFolderAt.size());
    std::vector<std::shared_ptr<AheadFolder>> gone;
    std::size_t bytes = 64;
    for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
        if (reader.gone(subFolderAt[i])) {
            gone.push_back(std::move(children[i]));
            continue;
        }
        subFolders.emplace_back(reader.nameAt(subFolderAt[i]));
        bytes += subFolders.back().size() + 32;
        if (i != subFolders.size() - 1) children[subFolders.size() - 1] = std::move(children[i]);
    }
    children.resize(subFolders.size());
    for (const FolderChunk& chunk : read->chunks) bytes += chunk.bytes();

    std::lock_guard lock(mutex_);
    if (folder->state != AheadState::kReading) return false;
    for (const auto& child : gone) {
        if (child && child->state != AheadState::kCancelled) child->cancel(budget_);
    }
    folder->children = std::move(children);
    folder->subFolders = std::move(subFolders);
    folder->chunks = std::move(read->chunks);
    folder->identity = identity;
    folder->error = error;
    folder->bytes = bytes;
    folder->moveTo(AheadState::kRead);
    ++budget_.folders;
    budget_.bytes += bytes;
    return true;
}

bool AheadQueue::queueFound(AheadFolder& folder,
                            std::vector<std::shared_ptr<AheadFolder>>& children) {
    std::size_t pushed = 0;
    {
        std::lock_guard lock(mutex_);
        if (folder.state != AheadState::kReading) return false;
        queue_.reserve(queue_.size() + children.size());
        for (auto& child : children) {
            if (!child) continue;
            if (queue_.size() >= settings_.maxQueued || !active()) {
                child.reset();  // the writer reads it itself
            } else {
                pushLocked(child);
                ++pushed;
            }
        }
        folder.children = children;
        pushed = wakeableLocked(pushed);
    }
    wake(pushed);
    return true;
}

void AheadQueue::makeChunk(EntryEnumeration& enumeration, SharedRead& read, std::size_t chunk,
                           bool shared) {
    const auto began = pacing_.now();
    // Its stats, counted before it is done: then the reader may let go of `read`.
    const std::size_t entries = read.reader.entriesRead();
    const std::size_t requests =
        std::min(kExamineChunk, entries - std::min(chunk * kExamineChunk, entries));
    bool failed = false;
    bool cut = false;
    try {
        cut = !read.reader.makeChunk(enumeration, chunk, read.chunks[chunk], goOn_);
    } catch (const std::exception&) {
        failed = true;
    }
    if (shared) {
        {
            std::lock_guard lock(mutex_);
            read.failed = read.failed || failed;
            read.cut = read.cut || cut;
            ++read.done;
        }
        chunkDone_.notify_all();
    } else {
        read.failed = read.failed || failed;
        read.cut = read.cut || cut;
        ++read.done;
    }
    if (rules_.examines()) paced(began, requests);
}

}  // namespace tavrin::detail
