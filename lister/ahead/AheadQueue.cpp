#include "lister/ahead/AheadQueue.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace tavrin::detail {
namespace {

// Heap order: the folder the walk needs first on top.
template <typename Queued>
bool laterInWalk(const Queued& a, const Queued& b) {
    return b.order < a.order;
}

// A folder whose lines the writer takes chunk by chunk (see nextChunk).
TakenFolder Coming(const std::shared_ptr<AheadFolder>& folder, const FolderIdentity& identity) {
    TakenFolder coming;
    coming.outcome = TakenFolder::Outcome::kLines;
    coming.identity = identity;
    coming.order = folder->order;
    coming.coming = folder;
    return coming;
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
    // A read the writer left open (a stop, a sink that threw) closes with it; kept
    // handles close with the enumerations that opened them, which go next.
    if (ownReader_) ownReader_->abandonOwn();
    queue_.clear();
    discards_.clearFolders();
    writerTaken_.clear();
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
    discards_.clearFolders();
    writerTaken_.clear();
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

void AheadQueue::paced(const TaskReport& task) {
    const int change = pacing_.told(task);
    if (change == 0) return;
    bool raised;
    {
        std::lock_guard lock(mutex_);
        raised = pacing_.apply(change) && change > 0;
    }
    if (raised) workAvailable_.notify_one();
}

AheadReader& AheadQueue::ownReader(EntryEnumeration& own) {
    if (!ownReader_ || ownEnumeration_ != &own) {
        ownReader_ = std::make_unique<AheadReader>(*this, own);
        ownEnumeration_ = &own;
    }
    return *ownReader_;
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
        pushed = roomLocked() ? wakeableLocked(pushed) : 0;
    }
    wake(pushed);
    return tickets;
}

TakenFolder AheadQueue::take(AheadTicket ticket, EntryEnumeration& enumeration) {
    const std::shared_ptr<AheadFolder> folder = std::move(ticket.folder_);
    const AheadState now = folder->state;
    if (now == AheadState::kRead || now == AheadState::kNotToEnter || now == AheadState::kLeft) {
        // Finished by its reader, which no longer looks at it: taken without the lock.
        TakenFolder taken = folder->take();
        try {
            writerTaken_.push_back(folder);
        } catch (const std::bad_alloc&) {
            // Freed here then.
        }
        return taken;
    }
    AheadReader& mine = ownReader(enumeration);
    for (;;) {
        std::shared_ptr<SharedRead> read;
        std::shared_ptr<AheadFolder> other;
        std::size_t chunk = 0;
        bool own = false;
        {
            std::unique_lock lock(mutex_);
            wake(flushWriterLocked());  // before the writer may sleep below
            const bool quit = quitting();
            if (folder->state == AheadState::kQueued && !quit) {
                folder->moveTo(AheadState::kReading);  // read below, by the writer
                own = true;
            } else if (folder->state != AheadState::kReading || quit) {
                // Read, found not to enter, given up, or no longer to wait for: a
                // reader still at it throws its results away.
                TakenFolder taken = folder->take();
                discards_.folder(folder);
                return taken;
            } else if (folder->read) {
                // Its names are read and its entries being examined: its lines are
                // taken chunk by chunk, as they are made.
                return Coming(folder, folder->read->identity);
            } else if (helpLocked(read, chunk, other) || other) {
                if (other) other->moveTo(AheadState::kReading);
            } else {
                awaited_ = folder.get();
                folderDone_.wait(lock);
                awaited_ = nullptr;
                continue;
            }
        }
        if (own && mine.readOwn(folder)) {
            // Read here, its chunks still being made: taken as they come.
            return Coming(folder, mine.ownIdentity());
        }
        if (read) {
            mine.makeChunk(*read, chunk, true);
        } else if (other) {
            mine.readOne(other);
        }
    }
}

bool AheadQueue::helpLocked(std::shared_ptr<SharedRead>& read, std::size_t& chunk,
                            std::shared_ptr<AheadFolder>& other) {
    // While a worker reads the folder the writer waits for, the writer does a
    // worker's job rather than sleep: on a busy machine each sleep and wake-up
    // costs more than a small folder.
    if (takeChunkLocked(read, chunk)) return true;
    if (!queue_.empty() && roomLocked()) other = popLocked();
    return false;
}

bool AheadQueue::nextChunk(TakenFolder& taken, FolderChunk& out, EntryEnumeration& own) {
    const std::shared_ptr<AheadFolder> folder = taken.coming;
    AheadReader& mine = ownReader(own);
    for (;;) {
        std::shared_ptr<SharedRead> read;
        std::size_t chunk = 0;
        bool finish = false;
        {
            std::unique_lock lock(mutex_);
            wake(flushWriterLocked());  // before the writer may sleep below
            const bool quit = quitting();
            if (folder->state != AheadState::kReading || quit) {
                // Read to the end, or given up: a read given up with no stop to
                // explain it ran out of memory after lines of it went out.
                const bool failed = !quit && folder->state != AheadState::kRead;
                const std::size_t given = taken.given;
                taken = folder->take();
                taken.given = given;
                discards_.folder(folder);
                if (failed) throw std::bad_alloc();
                return false;
            }
            SharedRead* const coming = folder->read.get();
            const std::size_t next = taken.given;
            if (coming != nullptr && next < coming->chunks.size() && coming->ready[next] != 0) {
                out.clear();
                std::swap(out, coming->chunks[next]);  // its room goes back with the folder
                ++taken.given;
                return true;
            }
            if (coming != nullptr && next >= coming->chunks.size() && mine.owns(folder.get())) {
                finish = true;  // every chunk given: the writer ends the read it began
            } else if (coming != nullptr && next < coming->chunks.size() && coming->taken == next) {
                // Nobody has started on it: made here. (A later one is not taken
                // instead: it might wait while this one is made.)
                read = folder->read;
                takeChunkLocked(read, chunk);
            } else {
                awaited_ = folder.get();
                folderDone_.wait(lock);
                awaited_ = nullptr;
                continue;
            }
        }
        if (finish) {
            mine.finishOwn();
        } else {
            mine.makeChunk(*read, chunk, true);
        }
    }
}

namespace {

// Folders the writer releases before it hands them over (see writerTaken_): few
// against the folders read-ahead may hold (ReadAheadSettings::maxFolders).
constexpr std::size_t kReleaseBatch = 32;

}  // namespace

void AheadQueue::release(TakenFolder& folder) {
    if (folder.outcome != TakenFolder::Outcome::kRead) return;
    ++writerReleased_.folders;
    writerReleased_.bytes += std::exchange(folder.bytes, 0);
    if (folder.chunks.capacity() != 0) {
        try {
            writerChunks_.push_back(std::move(folder.chunks));
        } catch (const std::bad_alloc&) {
            // Freed by the writer then.
        }
    }
    if (writerReleased_.folders < kReleaseBatch && writerTaken_.size() < kReleaseBatch) return;
    std::size_t workers;
    {
        std::lock_guard lock(mutex_);
        workers = flushWriterLocked();
    }
    wake(workers);
}

std::size_t AheadQueue::flushWriterLocked() {
    budget_.folders -= writerReleased_.folders;
    budget_.bytes -= writerReleased_.bytes;
    writerReleased_ = {};
    for (std::shared_ptr<AheadFolder>& folder : writerTaken_) discards_.folder(std::move(folder));
    writerTaken_.clear();
    for (std::vector<FolderChunk>& chunks : writerChunks_) discards_.chunks(chunks);
    writerChunks_.clear();
    if (roomWanted_ && budget_.folders <= settings_.maxFolders / 4 * 3 &&
        budget_.bytes <= settings_.maxBytes / 4 * 3) {
        roomWanted_ = false;
        return wakeableLocked(queue_.size());
    }
    return 0;
}

void AheadQueue::drop(TakenFolder& folder) {
    bool abandon = false;
    {
        std::lock_guard lock(mutex_);
        flushWriterLocked();  // the wake-ups below wake every worker anyway
        if (folder.outcome == TakenFolder::Outcome::kRead) {
            budget_.forget(std::exchange(folder.bytes, 0));
            discards_.chunks(folder.chunks);
        }
        if (folder.outcome == TakenFolder::Outcome::kLines &&
            folder.coming->state == AheadState::kReading) {
            folder.coming->cancel(budget_);  // its reader throws its results away
        }
        if (folder.outcome == TakenFolder::Outcome::kLines && ownReader_ &&
            ownReader_->owns(folder.coming.get())) {
            abandon = true;  // the writer's own read, let go of below
        }
        for (AheadSubFolder& sub : folder.subFolders) {
            if (sub.ahead && sub.ahead.folder_->state != AheadState::kCancelled) {
                sub.ahead.folder_->cancel(budget_);
            }
        }
    }
    if (abandon) ownReader_->abandonOwn();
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
    AheadReader reader(*this, enumeration);
    std::vector<std::shared_ptr<AheadFolder>> folders;  // discarded, to free
    std::vector<std::vector<FolderChunk>> chunks;
    bool ran = false;  // the loop's last task is still counted in running_
    for (;;) {
        folders.clear();
        chunks.clear();
        std::shared_ptr<AheadFolder> folder;
        std::shared_ptr<SharedRead> read;
        std::size_t chunk = 0;
        {
            std::unique_lock lock(mutex_);
            if (std::exchange(ran, false)) --running_;  // counted here to lock once a task
            std::vector<FolderChunk> spare =
                discards_.collect(folders, chunks, reader.wantsSpare());
            if (!spare.empty()) reader.takeSpare(std::move(spare));
            ++idle_;
            while (!quitting() && !workForWorkerLocked()) {
                if (!queue_.empty() && !roomLocked()) roomWanted_ = true;
                workAvailable_.wait(lock);
            }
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
            reader.makeChunk(*read, chunk, true);
        } else {
            reader.readOne(folder);
        }
    }
}

bool AheadQueue::queueFound(AheadFolder& folder,
                            std::vector<std::shared_ptr<AheadFolder>>& children,
                            const std::shared_ptr<SharedRead>& read) {
    std::size_t wakeable = 0;
    {
        std::lock_guard lock(mutex_);
        if (folder.state != AheadState::kReading) return false;
        queue_.reserve(queue_.size() + children.size());
        if (read) reads_.reserve(reads_.size() + 1);
        std::size_t pushed = 0;
        for (auto& child : children) {
            if (!child) continue;
            if (queue_.size() >= settings_.maxQueued || !active()) {
                child.reset();  // the writer reads it itself
            } else {
                pushLocked(child);
                ++pushed;
            }
        }
        folder.children = std::move(children);  // one per sub-folder, null: not queued
        std::size_t tasks = roomLocked() ? pushed : 0;
        if (read) {
            folder.read = read;
            reads_.push_back(read);
            tasks += read->chunks.size() - 1;  // the reader makes one itself
        }
        wakeable = wakeableLocked(tasks);
    }
    wake(wakeable);
    return true;
}

}  // namespace tavrin::detail
