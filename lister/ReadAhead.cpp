#include "lister/ReadAhead.h"

#include <limits.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace tavrin::detail {
namespace {

// Packed entry: attributes, size, last-write time, name length, then the name.
struct PackedHead {
    std::uint32_t attributes;
    std::uint32_t nameLength;
    std::int64_t size;
    LocalTime lastWrite;
};

// Heap order: the folder the walk needs first on top.
bool laterInWalk(const std::shared_ptr<AheadFolder>& a, const std::shared_ptr<AheadFolder>& b) {
    return a->order > b->order;
}

// A path that open() takes whole; longer ones are left to the writer, which gets
// there name by name.
bool fitsOnePath(const std::string& parentPath, const std::string& name) {
    return parentPath.size() + 1 + name.size() < PATH_MAX;
}

class HandleGuard {
  public:
    HandleGuard(EntryEnumeration& enumeration, int handle)
        : enumeration_(enumeration), handle_(handle) {}
    ~HandleGuard() {
        if (handle_ >= 0) enumeration_.closeFolder(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    int release() { return std::exchange(handle_, -1); }
    HandleGuard& operator=(const HandleGuard&) = delete;

  private:
    EntryEnumeration& enumeration_;
    int handle_;
};

}  // namespace

std::vector<std::uint32_t> ChildOrder(const std::vector<std::uint32_t>& parent, std::size_t index) {
    std::vector<std::uint32_t> order;
    order.reserve(std::min(parent.size() + 1, kOrderDepth));
    order = parent;
    if (order.size() < kOrderDepth) order.push_back(static_cast<std::uint32_t>(index));
    return order;
}

void PackEntry(std::string& out, const FolderEntry& entry) {
    const PackedHead head{entry.attributes, static_cast<std::uint32_t>(entry.name.size()),
                          entry.size, entry.lastWrite};
    const std::size_t at = out.size();
    out.resize(at + sizeof head + entry.name.size());
    std::memcpy(out.data() + at, &head, sizeof head);
    std::memcpy(out.data() + at + sizeof head, entry.name.data(), entry.name.size());
}

void UnpackEntry(const std::string& in, std::size_t& at, FolderEntry& entry) {
    PackedHead head;
    std::memcpy(&head, in.data() + at, sizeof head);
    at += sizeof head;
    entry.attributes = head.attributes;
    entry.size = head.size;
    entry.lastWrite = head.lastWrite;
    entry.name.assign(in.data() + at, head.nameLength);
    at += head.nameLength;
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
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    for (const auto& folder : queue_) folder->parentHandle.reset();
    queue_.clear();
}

bool ReadAhead::stopping() const { return ending_.load(std::memory_order_relaxed); }

bool ReadAhead::insertWalked(const FolderIdentity& id) {
    std::lock_guard lock(mutex_);
    return walked_.insert(id);
}

void ReadAhead::wake(std::size_t folders) {
    // One worker per new folder: waking them all for each would cost far more than
    // the folder.
    if (folders >= static_cast<std::size_t>(settings_.threads)) {
        workAvailable_.notify_all();
    } else {
        for (std::size_t i = 0; i < folders; ++i) workAvailable_.notify_one();
    }
}

void ReadAhead::pushLocked(std::shared_ptr<AheadFolder> folder) {
    queue_.push_back(std::move(folder));
    std::push_heap(queue_.begin(), queue_.end(), laterInWalk);
}

std::shared_ptr<AheadFolder> ReadAhead::popLocked() {
    while (!queue_.empty()) {
        std::pop_heap(queue_.begin(), queue_.end(), laterInWalk);
        std::shared_ptr<AheadFolder> folder = std::move(queue_.back());
        queue_.pop_back();
        if (folder->state == AheadState::kQueued) return folder;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AheadFolder>> ReadAhead::queueChildren(
    const std::string& folderPath, const std::vector<std::uint32_t>& order, int depth,
    const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<AheadFolder>> children(names.size());
    if (!active()) return children;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!fitsOnePath(folderPath, names[i])) continue;
        auto child = std::make_shared<AheadFolder>();
        child->parentPath = folderPath;
        child->name = names[i];
        child->order = ChildOrder(order, i);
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
    }
    wake(pushed);
    return children;
}

AheadState ReadAhead::take(AheadFolder& folder, std::shared_ptr<KeptHandle>& via) {
    std::unique_lock lock(mutex_);
    folderDone_.wait(lock, [&] { return folder.state != AheadState::kReading || stopping(); });
    if (folder.state == AheadState::kQueued || folder.state == AheadState::kReading) {
        folder.state = AheadState::kLeft;
        via = std::move(folder.parentHandle);
    }
    return folder.state;
}

void ReadAhead::release(AheadFolder& folder) {
    {
        std::lock_guard lock(mutex_);
        --readFolders_;
        readBytes_ -= folder.bytes;
        folder.bytes = 0;
    }
    wake(1);  // room for one more folder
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
    if (was != AheadState::kRead) return;
    --readFolders_;
    readBytes_ -= folder.bytes;
    folder.bytes = 0;
    folder.entries = std::string();
    for (const auto& child : folder.children) {
        if (child) cancelLocked(*child);
    }
    folder.children.clear();
}

void ReadAhead::work(EntryEnumeration& enumeration) {
    for (;;) {
        std::shared_ptr<AheadFolder> folder;
        {
            std::unique_lock lock(mutex_);
            workAvailable_.wait(lock, [this] {
                return stopping() || (!queue_.empty() && readFolders_ < settings_.maxFolders &&
                                      readBytes_ < settings_.maxBytes);
            });
            if (stopping()) return;
            folder = popLocked();
            if (!folder) continue;
            folder->state = AheadState::kReading;
        }
        readOne(enumeration, folder);
        folderDone_.notify_all();
    }
}

void ReadAhead::readOne(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder) {
    // Whatever goes wrong here (no descriptor left, no memory), the writer reads the
    // folder itself and meets the same failure in the walk's own order.
    AheadState outcome = AheadState::kLeft;
    FolderIdentity identity;
    std::string entries;
    std::vector<std::string> subFolders;
    std::shared_ptr<KeptHandle> kept;
    int error = 0;
    try {
        int handle;
        if (folder->parentHandle) {
            handle = enumeration.openFolder(folder->parentHandle->get(), folder->name, identity);
            folder->parentHandle.reset();
        } else {
            handle = enumeration.openFolder(EntryEnumeration::kCurrentFolder,
                                            folder->parentPath + "/" + folder->name, identity);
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
            } else {
                const bool scan = settings_.scanSubFolders &&
                                  (settings_.maxDepth <= 0 || folder->depth < settings_.maxDepth);
                error = enumeration.start(handle, settings_.details, settings_.hidden);
                bool whole = true;
                FolderEntry entry;
                if (error == 0) {
                    try {
                        while (enumeration.next(entry, error)) {
                            if (stopping()) {
                                whole = false;
                                break;
                            }
                            PackEntry(entries, entry);
                            if (scan && entry.isFolder()) subFolders.push_back(entry.name);
                        }
                    } catch (...) {
                        enumeration.close();
                        throw;
                    }
                }
                enumeration.close();
                if (whole) outcome = AheadState::kRead;
                if (whole && !subFolders.empty() &&
                    kept_.fetch_add(1, std::memory_order_relaxed) < settings_.maxKeptHandles) {
                    try {
                        kept = std::make_shared<KeptHandle>(enumeration, handle, kept_);
                        guard.release();  // only once the kept handle owns it
                    } catch (...) {
                        kept_.fetch_sub(1, std::memory_order_relaxed);
                        throw;
                    }
                } else if (whole && !subFolders.empty()) {
                    kept_.fetch_sub(1, std::memory_order_relaxed);
                }
            }
        }
        if (outcome == AheadState::kRead) {
            const std::string path2 = folder->parentPath + "/" + folder->name;
            std::vector<std::shared_ptr<AheadFolder>> children(subFolders.size());
            for (std::size_t i = 0; i < subFolders.size(); ++i) {
                if (!kept && !fitsOnePath(path2, subFolders[i])) continue;
                auto child = std::make_shared<AheadFolder>();
                child->parentPath = path2;
                child->parentHandle = kept;
                child->name = std::move(subFolders[i]);
                child->order = ChildOrder(folder->order, i);
                child->depth = folder->depth + 1;
                children[i] = std::move(child);
            }
            std::lock_guard lock(mutex_);
            if (folder->state != AheadState::kReading) return;  // cancelled, or left to the writer
            queue_.reserve(queue_.size() + children.size());
            folder->children = std::move(children);
            folder->identity = identity;
            folder->entries = std::move(entries);
            folder->error = error;
            folder->bytes = folder->entries.size() + 64;
            folder->state = AheadState::kRead;
            ++readFolders_;
            readBytes_ += folder->bytes;
            std::size_t pushed = 0;
            for (auto& child : folder->children) {
                if (!child) continue;
                if (queue_.size() >= settings_.maxQueued) {
                    child.reset();
                } else {
                    pushLocked(child);
                    ++pushed;
                }
            }
            wake(pushed);
            return;
        }
    } catch (const std::exception&) {
        outcome = AheadState::kLeft;
    }
    std::lock_guard lock(mutex_);
    if (folder->state != AheadState::kReading) return;
    folder->identity = identity;
    folder->state = outcome;
}

}  // namespace tavrin::detail
