#include "lister/ahead/AheadReader.h"

#include <algorithm>
#include <new>
#include <utility>

#include "lister/ahead/AheadQueue.h"

namespace tavrin::detail {
namespace {

// A reader whose folder had more entries than this is not kept for the next
// folder: its tables would hold the room of the biggest folder each thread met
// (at 4,096, 15 workers held some 1.5 MiB more at the peak of a 3M-entry walk).
constexpr std::size_t kKeptReaderEntries = 256;

}  // namespace

AheadReader::AheadReader(AheadQueue& queue, EntryEnumeration& enumeration)
    : queue_(queue),
      enumeration_(enumeration),
      readTimer_(queue.pacing_),
      chunkTimer_(queue.pacing_) {}

bool AheadReader::read(const std::shared_ptr<AheadFolder>& folder, bool leaveOpen) {
    AheadState outcome = AheadState::kLeft;
    Open open;
    open.folder = folder;
    readTimer_.begin();
    try {
        if (folder->parentHandle) {
            open.handle =
                enumeration_.openFolder(folder->parentHandle->get(), folder->name, open.identity);
            folder->parentHandle.reset();
        } else {
            open.handle = enumeration_.openFolder(EntryEnumeration::kCurrentFolder, pathOf(*folder),
                                                  open.identity);
        }
        if (open.handle >= 0) {
            HandleGuard guard(enumeration_, open.handle);
            // The walked set only grows, and only in walking order: a folder walked
            // already now is walked already when the writer gets here.
            if (!queue_.rules_.mayEnter(open.identity) || queue_.walked_.contains(open.identity)) {
                outcome = AheadState::kNotToEnter;
            } else if (readNames(open, guard)) {
                if (leaveOpen && folder->read) {
                    guard.release();
                    open_ = std::move(open);
                    return true;
                }
                makeChunks();
                if (finish(open)) outcome = AheadState::kRead;
            }
        } else {
            queue_.paced(readTimer_.end(1));
        }
    } catch (const std::exception&) {
        outcome = AheadState::kLeft;
    }
    if (read_ && read_->reader.entriesRead() > kKeptReaderEntries) read_.reset();
    if (outcome != AheadState::kRead) leave(folder, open.identity, outcome);
    return false;
}

void AheadReader::leave(const std::shared_ptr<AheadFolder>& folder, const FolderIdentity& identity,
                        AheadState outcome) {
    bool wanted;
    {
        std::lock_guard lock(queue_.mutex_);
        folder->read.reset();
        if (folder->state != AheadState::kReading) return;
        folder->cancelChildren(queue_.budget_);  // queued before the read failed
        folder->identity = identity;
        folder->moveTo(outcome);
        wanted = queue_.awaited_ == folder.get();
    }
    if (wanted) queue_.folderDone_.notify_all();
}

void AheadReader::finishOwn() {
    Open open = std::move(open_);
    open_ = Open{};
    bool done = false;
    {
        HandleGuard guard(enumeration_, open.handle);  // closed once every chunk is done
        try {
            done = finish(open);
        } catch (const std::exception&) {
            done = false;
        }
    }
    if (read_ && read_->reader.entriesRead() > kKeptReaderEntries) read_.reset();
    if (!done) leave(open.folder, open.identity, AheadState::kLeft);
}

void AheadReader::abandonOwn() {
    if (!open_.folder) return;
    {
        std::lock_guard lock(queue_.mutex_);
        SharedRead& read = *read_;
        const auto it = std::find(queue_.reads_.begin(), queue_.reads_.end(), read_);
        if (it != queue_.reads_.end()) queue_.reads_.erase(it);
        read.done += read.chunks.size() - read.taken;  // never to be made
        read.taken = read.chunks.size();
        read.cut = true;
    }
    finishOwn();
}

const std::string& AheadReader::pathOf(const AheadFolder& folder) {
    path_.assign(*folder.parentPath).push_back('/');
    path_.append(folder.name);
    return path_;
}

std::shared_ptr<KeptHandle> AheadReader::keepFor(int handle, bool subFolders) {
    if (!subFolders || !queue_.keepHandles_) return nullptr;
    std::atomic<int>& kept = queue_.kept_;
    if (kept.fetch_add(1, std::memory_order_relaxed) >= queue_.settings_.maxKeptHandles) {
        kept.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    try {
        return std::make_shared<KeptHandle>(enumeration_, handle, kept);
    } catch (...) {
        kept.fetch_sub(1, std::memory_order_relaxed);
        throw;
    }
}

bool AheadReader::readNames(Open& open, HandleGuard& guard) {
    const std::shared_ptr<AheadFolder>& folder = open.folder;
    const std::string& path = pathOf(*folder);
    if (!read_) read_ = std::make_shared<SharedRead>(queue_.rules_);
    SharedRead& read = *read_;
    read.order = folder->order;
    read.identity = open.identity;
    read.taken = read.done = 0;
    read.failed = read.cut = false;
    FolderReader& reader = read.reader;
    reader.begin(path, folder->depth);

    // The names first (and the kinds: links are followed here), so that the
    // sub-folders can be queued before the entries are examined: on a slow file
    // system a chain of folders is otherwise read one stat after another. A folder
    // too big to hold is left to the writer, which streams it.
    open.error = reader.readAll(
        enumeration_, open.handle, FolderReader::Details::kAfterReading, [this, &reader] {
            return !queue_.quitting() && reader.entriesRead() < kMaxReadAheadEntries;
        });
    if (reader.cut()) return false;
    queue_.paced(readTimer_.end(2 + reader.entriesRead() / 16));  // open, read, and the names
    reader.order();
    const std::vector<std::uint32_t>& subFolderAt = reader.subFolders();
    open.kept = keepFor(open.handle, !subFolderAt.empty());
    if (open.kept) {
        guard.release();  // the kept handle's now (the reader still reads through it)
        open.handle = -1;
    }

    // One copy of the path for all the sub-folders, made only when there are some.
    const auto shared = subFolderAt.empty() ? nullptr : std::make_shared<const std::string>(path);
    std::vector<std::shared_ptr<AheadFolder>> children(subFolderAt.size());
    for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
        const std::string_view name = reader.nameAt(subFolderAt[i]);
        if (!open.kept && !FitsOnePath(path, name)) continue;
        auto child = std::make_shared<AheadFolder>();
        child->parentPath = shared;
        child->parentHandle = open.kept;
        child->name = name;
        child->order = ChildPosition(folder->order, i);
        child->depth = folder->depth + 1;
        children[i] = std::move(child);
    }
    if (read.chunks.empty()) read.chunks.swap(spare_);  // room from an earlier folder
    read.chunks.resize(reader.chunks());
    read.ready.assign(read.chunks.size(), 0);
    // Then the entries' details and lines, a chunk at a time; idle workers help with
    // a big folder's chunks, and the writer takes them as they are made. Every
    // chunk is finished (also when stopping) before the handle can close.
    read.shared = read.chunks.size() > 1 && queue_.active();
    // A folder with nothing to hand over is not looked at by anyone else until it
    // is read: no lock for it now (one a folder counts on a warm walk without
    // stats). Should it be no longer wanted, finish finds out.
    if (children.empty() && !read.shared) return !queue_.quitting();
    return queue_.queueFound(*folder, children, read.shared ? read_ : nullptr);
}

void AheadReader::makeChunks() {
    SharedRead& read = *read_;
    if (!read.shared) {
        // Nobody else sees this folder's entries: no lock needed for them.
        for (std::size_t chunk = 0; chunk < read.chunks.size(); ++chunk) {
            makeChunk(read, chunk, false);
        }
        return;
    }
    std::shared_ptr<SharedRead> mine = read_;
    for (;;) {
        std::size_t chunk;
        {
            std::lock_guard lock(queue_.mutex_);
            if (!queue_.takeChunkLocked(mine, chunk)) break;
        }
        makeChunk(read, chunk, true);
    }
}

bool AheadReader::finish(Open& open) {
    SharedRead& read = *read_;
    FolderReader& reader = read.reader;
    const std::shared_ptr<AheadFolder>& folder = open.folder;
    if (read.shared) {
        std::unique_lock lock(queue_.mutex_);
        queue_.chunkDone_.wait(lock, [&] { return read.done == read.chunks.size(); });
    }
    if (read.failed) throw std::bad_alloc();
    if (read.cut) return false;

    // The sub-folders gone since their names were read are not walked.
    const std::vector<std::uint32_t>& subFolderAt = reader.subFolders();
    std::vector<std::string> subFolders;
    subFolders.reserve(subFolderAt.size());
    std::size_t bytes = 64;
    for (const std::uint32_t place : subFolderAt) {
        if (reader.gone(place)) continue;
        subFolders.emplace_back(reader.nameAt(place));
        bytes += subFolders.back().size() + 32;
    }

    bool wanted;
    {
        std::lock_guard lock(queue_.mutex_);
        folder->read.reset();
        if (folder->state != AheadState::kReading) return false;
        // Counted under the lock: the writer may be taking made chunks meanwhile
        // (those it took count as the empty ones it left in their place).
        for (const FolderChunk& chunk : read.chunks) bytes += chunk.bytes();
        // Its children, one per sub-folder as queued, lose those gone.
        std::vector<std::shared_ptr<AheadFolder>>& queued = folder->children;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < subFolderAt.size(); ++i) {
            if (!reader.gone(subFolderAt[i])) {
                queued[kept++] = std::move(queued[i]);
            } else if (queued[i] && queued[i]->state != AheadState::kCancelled) {
                queued[i]->cancel(queue_.budget_);
            }
        }
        queued.resize(kept);
        folder->subFolders = std::move(subFolders);
        folder->chunks = std::move(read.chunks);
        folder->identity = open.identity;
        folder->error = open.error;
        folder->bytes = bytes;
        folder->moveTo(AheadState::kRead);
        ++queue_.budget_.folders;
        queue_.budget_.bytes += bytes;
        wanted = queue_.awaited_ == folder.get();
    }
    read.chunks.clear();  // moved from: empty, as the next folder needs it
    if (wanted) queue_.folderDone_.notify_all();
    return true;
}

void AheadReader::makeChunk(SharedRead& read, std::size_t chunk, bool shared) {
    chunkTimer_.begin();
    // Its stats, counted before it is done: then the reader may let go of `read`.
    const std::size_t entries = read.reader.entriesRead();
    const std::size_t requests =
        std::min(kExamineChunk, entries - std::min(chunk * kExamineChunk, entries));
    bool failed = false;
    bool cut = false;
    try {
        cut = !read.reader.makeChunk(enumeration_, chunk, read.chunks[chunk], queue_.goOn_);
    } catch (const std::exception&) {
        failed = true;
    }
    if (shared) {
        bool last;
        bool wanted;
        {
            std::lock_guard lock(queue_.mutex_);
            read.failed = read.failed || failed;
            read.cut = read.cut || cut;
            read.ready[chunk] = 1;
            last = ++read.done == read.chunks.size();
            wanted = queue_.awaited_ != nullptr && queue_.awaited_->read.get() == &read;
        }
        if (last) queue_.chunkDone_.notify_all();
        if (wanted) queue_.folderDone_.notify_all();
    } else {
        read.failed = read.failed || failed;
        read.cut = read.cut || cut;
        read.ready[chunk] = 1;
        ++read.done;
    }
    if (queue_.rules_.examines()) queue_.paced(chunkTimer_.end(requests));
}

}  // namespace tavrin::detail
