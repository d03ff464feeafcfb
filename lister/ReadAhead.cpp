#include "lister/ReadAhead.h"

#include <limits.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "lister/LineBuilder.h"

namespace tavrin::detail {
namespace {

// Heap order: the folder the walk needs first on top.
template <typename Queued>
bool laterInWalk(const Queued& a, const Queued& b) {
    return b.order < a.order;
}

// A path that open() takes whole; longer ones are left to the writer, which gets
// there name by name.
bool fitsOnePath(const std::string& parentPath, std::string_view name) {
    return parentPath.size() + 1 + name.size() < PATH_MAX;
}

}  // namespace

class HandleGuard {
  public:
    HandleGuard(EntryEnumeration& enumeration, int handle)
        : enumeration_(enumeration), handle_(handle) {}
    ~HandleGuard() {
        if (handle_ >= 0) enumeration_.closeFolder(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    int get() const { return handle_; }
    int release() { return std::exchange(handle_, -1); }

  private:
    EntryEnumeration& enumeration_;
    int handle_;
};

// The entries of one folder on their way to lines, in chunks of kExamineChunk that
// any thread may take (a big folder's chunks are shared out through exams_).
// The owner (the thread that read the folder) keeps the folder's handle open and
// waits until every chunk is done before it lets go of this object's contents.
struct Examination {
    Examination(const ReadAheadSettings& settings, std::string_view folderPath)
        : builder(settings.columns, settings.timeSeparator, settings.style) {
        builder.setFolder(folderPath);
    }

    int handle = -1;
    LineBuilder builder;
    // The entries as read: their names one after another in `names` (no allocation
    // per entry), each one's place and kind in `read`.
    struct ReadEntry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t attributes;
    };
    std::string names;
    std::vector<ReadEntry> read;
    std::string_view nameOf(std::size_t i) const {
        return std::string_view(names).substr(read[i].offset, read[i].length);
    }
    std::vector<unsigned char> gone;  // per entry: went away since it was read
    std::vector<std::string> lines;   // per chunk, packed
    std::vector<int> errors;          // per chunk: its first entry that could not be examined
    WalkPosition order;               // the folder's walking position
    std::size_t chunks = 0;

    // Guarded by the read-ahead lock:
    std::size_t taken = 0;  // chunks handed out
    std::size_t done = 0;   // chunks finished
    bool failed = false;    // a chunk ran out of memory
    bool cut = false;       // a chunk was cut short by a stop
};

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

ReadAhead::ReadAhead(const ReadAheadSettings& settings, EntryEnumeration& enumeration,
                     std::stop_token stop)
    : settings_(settings), stop_(std::move(stop)) {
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
        if (!fitsOnePath(folderPath, names[i])) continue;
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

void ReadAhead::readOne(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder) {
    // Whatever goes wrong here (no descriptor left, no memory), the writer reads the
    // folder itself and meets the same failure in the walk's own order.
    AheadState outcome = AheadState::kLeft;
    FolderIdentity identity;
    const auto began = std::chrono::steady_clock::now();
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
            bool enter;
            {
                std::lock_guard lock(mutex_);
                enter = !walked_.contains(identity) &&
                        !(settings_.oneFileSystem && identity.device != settings_.startDevice);
            }
            if (!enter) {
                outcome = AheadState::kIdentified;
            } else if (readOpen(enumeration, folder, guard, identity, began) == AheadState::kRead) {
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
    folder->identity = identity;
    folder->state = outcome;
    cancelLocked(*folder);  // children queued before the read failed
    folder->state = outcome;
}

AheadState ReadAhead::readOpen(EntryEnumeration& enumeration,
                               const std::shared_ptr<AheadFolder>& folder, HandleGuard& handle,
                               const FolderIdentity& identity,
                               std::chrono::steady_clock::time_point began) {
    const bool scan =
        settings_.scanSubFolders && (settings_.maxDepth <= 0 || folder->depth < settings_.maxDepth);
    const bool examine = settings_.details != EntryDetails::kKindOnly;
    const auto shared =
        std::make_shared<const std::string>(*folder->parentPath + "/" + folder->name);
    const std::string& path = *shared;
    auto exam = std::make_shared<Examination>(settings_, path);
    exam->order = folder->order;

    // The names first (and the kinds: links are followed here), so that the
    // sub-folders can be queued before the entries are examined: on a slow file
    // system a chain of folders is otherwise read one stat after another.
    exam->read.reserve(64);
    exam->names.reserve(1024);
    int error = enumeration.start(
        handle.get(), examine ? EntryDetails::kKindOnly : settings_.details, settings_.hidden);
    if (error == 0) {
        try {
            FolderEntry entry;
            while (enumeration.next(entry, error)) {
                if (stopping() || exam->read.size() >= kMaxAheadEntries) {
                    enumeration.close();
                    return AheadState::kLeft;
                }
                exam->read.push_back({static_cast<std::uint32_t>(exam->names.size()),
                                      static_cast<std::uint32_t>(entry.name.size()),
                                      entry.attributes});
                exam->names.append(entry.name);
            }
        } catch (...) {
            enumeration.close();
            throw;
        }
    }
    enumeration.close();
    const std::size_t count = exam->read.size();
    paced(began, 2 + count / 16);  // open, read, and the names
    std::vector<std::size_t> subFolderAt;
    if (scan) {
        for (std::size_t i = 0; i < count; ++i) {
            if ((exam->read[i].attributes & kFolderAttribute) != 0) subFolderAt.push_back(i);
        }
    }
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
    exam->handle = kept ? kept->get() : handle.get();

    std::vector<std::shared_ptr<AheadFolder>> children(subFolderAt.size());
    for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
        const std::string_view name = exam->nameOf(subFolderAt[i]);
        if (!kept && !fitsOnePath(path, name)) continue;
        auto child = std::make_shared<AheadFolder>();
        child->parentPath = shared;
        child->parentHandle = kept;
        child->name = name;
        child->order = ChildPosition(folder->order, i);
        child->depth = folder->depth + 1;
        children[i] = std::move(child);
    }
    if (!queueFound(*folder, children)) return AheadState::kLeft;

    // Then the entries' details and lines, a chunk at a time; idle workers help with
    // a big folder's chunks. Every chunk is finished (also when stopping) before the
    // handle can close.
    exam->chunks = std::max<std::size_t>(1, (count + kExamineChunk - 1) / kExamineChunk);
    exam->gone.assign(count, 0);
    exam->lines.resize(exam->chunks);
    exam->errors.assign(exam->chunks, 0);
    if (exam->chunks == 1 || !active()) {
        // Nobody else sees this folder's entries: no lock needed for them.
        for (std::size_t chunk = 0; chunk < exam->chunks; ++chunk) {
            examineChunk(enumeration, *exam, chunk, false);
        }
    } else {
        std::size_t helpers;
        {
            std::lock_guard lock(mutex_);
            exams_.push_back(exam);
            helpers = wakeableLocked(exam->chunks - 1);
        }
        wake(helpers);
        for (;;) {
            std::size_t chunk;
            {
                std::lock_guard lock(mutex_);
                if (!takeChunkLocked(exam, chunk)) break;
            }
            examineChunk(enumeration, *exam, chunk, true);
        }
        std::unique_lock lock(mutex_);
        chunkDone_.wait(lock, [&] { return exam->done == exam->chunks; });
    }
    if (exam->failed) throw std::bad_alloc();
    if (exam->cut) return AheadState::kLeft;

    std::vector<std::string> subFolders;
    subFolders.reserve(subFolderAt.size());
    std::vector<std::shared_ptr<AheadFolder>> gone;
    std::size_t bytes = 64;
    for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
        if (exam->gone[subFolderAt[i]] != 0) {
            gone.push_back(std::move(children[i]));
            continue;
        }
        subFolders.emplace_back(exam->nameOf(subFolderAt[i]));
        bytes += subFolders.back().size() + 32;
        if (i != subFolders.size() - 1) children[subFolders.size() - 1] = std::move(children[i]);
    }
    children.resize(subFolders.size());
    for (const std::string& piece : exam->lines) bytes += piece.size();
    if (error == 0) {
        for (const int e : exam->errors) {
            if (e != 0) {
                error = e;
                break;
            }
        }
    }

    std::lock_guard lock(mutex_);
    if (folder->state != AheadState::kReading) return AheadState::kLeft;
    for (const auto& child : gone) {
        if (child) cancelLocked(*child);
    }
    folder->children = std::move(children);
    folder->subFolders = std::move(subFolders);
    folder->lines = std::move(exam->lines);
    folder->identity = identity;
    folder->error = error;
    folder->bytes = bytes;
    folder->state = AheadState::kRead;
    ++readFolders_;
    readBytes_ += bytes;
    return AheadState::kRead;
}

bool ReadAhead::queueFound(AheadFolder& folder,
                           std::vector<std::shared_ptr<AheadFolder>>& children) {
    std::size_t pushed = 0;
    {
        std::lock_guard lock(mutex_);
        if (folder.state != AheadState::kReading) return false;
        queue_.reserve(queue_.size() + children.size());
        folder.children = children;
        for (auto& child : children) {
            if (!child) continue;
            if (queue_.size() >= settings_.maxQueued || !active()) {
                child->state = AheadState::kLeft;  // the writer reads it itself
                child.reset();
            } else {
                pushLocked(child);
                ++pushed;
            }
        }
        pushed = wakeableLocked(pushed);
    }
    wake(pushed);
    return true;
}

void ReadAhead::examineChunk(EntryEnumeration& enumeration, Examination& exam, std::size_t chunk,
                             bool shared) {
    const std::size_t begin = chunk * kExamineChunk;
    const std::size_t end = std::min(begin + kExamineChunk, exam.read.size());
    const auto began = std::chrono::steady_clock::now();
    bool failed = false;
    bool cut = false;
    try {
        std::string& out = exam.lines[chunk];
        if (end > begin) {
            // Room for the chunk's lines at once, not grown a line at a time.
            const std::size_t names =
                exam.read[end - 1].offset + exam.read[end - 1].length - exam.read[begin].offset;
            out.reserve(names * (settings_.columns.fullPath ? 2 : 1) +
                        (end - begin) * (exam.builder.folderPrefixSize() + 40));
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (stopping()) {
                cut = true;
                break;
            }
            // Each thread's own entry, reused: its name keeps its room.
            thread_local FolderEntry entry;
            entry.name.assign(exam.nameOf(i));
            entry.attributes = exam.read[i].attributes;
            entry.size = 0;
            entry.lastWrite = LocalTime{};
            if (settings_.details != EntryDetails::kKindOnly) {
                const int result = enumeration.examine(exam.handle, entry, settings_.details);
                if (result == EntryEnumeration::kEntryGone) {
                    exam.gone[i] = 1;
                    continue;
                }
                if (result != 0 && exam.errors[chunk] == 0) exam.errors[chunk] = result;
            }
            if (!IsShown(settings_.show, entry)) continue;
            // Made in place: a length, then the line.
            const std::size_t at = out.size();
            out.resize(at + sizeof(std::uint32_t));
            exam.builder.append(out, entry);
            const auto size = static_cast<std::uint32_t>(out.size() - at - sizeof(std::uint32_t));
            std::memcpy(out.data() + at, &size, sizeof size);
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (shared) {
        {
            std::lock_guard lock(mutex_);
            exam.failed = exam.failed || failed;
            exam.cut = exam.cut || cut;
            ++exam.done;
        }
        chunkDone_.notify_all();
    } else {
        exam.failed = exam.failed || failed;
        exam.cut = exam.cut || cut;
        ++exam.done;
    }
    if (settings_.details != EntryDetails::kKindOnly) paced(began, end - begin);
}

}  // namespace tavrin::detail
