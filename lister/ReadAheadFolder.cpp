// Reading one folder ahead: its names, its sub-folders queued at once, its entries
// examined (shared out in chunks) and its lines made.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "lister/ReadAheadInternal.h"

namespace tavrin::detail {
namespace {

// The record of the entry whose name is at `at` in a list kept in the order read
// (so by name offset), or nullptr when the entry has none.
template <typename Record>
const Record* RecordAt(const std::vector<Record>& records, std::uint32_t at) {
    const auto it =
        std::lower_bound(records.begin(), records.end(), at,
                         [](const Record& r, std::uint32_t offset) { return r.at < offset; });
    return it != records.end() && it->at == at ? &*it : nullptr;
}

}  // namespace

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
    cancelChildrenLocked(*folder);  // queued before the read failed
    folder->identity = identity;
    moveLocked(*folder, outcome);
}

bool ReadAhead::readOpen(EntryEnumeration& enumeration, const std::shared_ptr<AheadFolder>& folder,
                         HandleGuard& handle, const FolderIdentity& identity,
                         std::chrono::steady_clock::time_point began) {
    const bool examine = rules_.details() != EntryDetails::kKindOnly;
    const auto shared =
        std::make_shared<const std::string>(*folder->parentPath + "/" + folder->name);
    const std::string& path = *shared;
    auto exam = std::make_shared<Examination>(rules_, path);
    exam->order = folder->order;

    // The names first (and the kinds: links are followed here), so that the
    // sub-folders can be queued before the entries are examined: on a slow file
    // system a chain of folders is otherwise read one stat after another.
    exam->read.reserve(64);
    exam->names.reserve(1024);
    int error = enumeration.start(
        handle.get(), examine ? EntryDetails::kKindOnly : rules_.details(), rules_.hidden());
    if (error == 0) {
        try {
            FolderEntry entry;
            while (enumeration.next(entry, error)) {
                if (quitting() || exam->read.size() >= kMaxAheadEntries) {
                    enumeration.close();
                    return false;
                }
                const auto at = static_cast<std::uint32_t>(exam->names.size());
                if (error != 0) exam->readFailures.push_back({at, error});
                error = 0;
                if (entry.examined && examine)
                    exam->examinedByRead.push_back({at, entry.size, entry.lastWrite});
                exam->read.push_back(
                    {at, static_cast<std::uint32_t>(entry.name.size()), entry.attributes});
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
    if (const NameOrder* order = rules_.nameOrder(); order != nullptr && count > 1) {
        // In name order from here on: sub-folders, chunks and lines all follow it.
        std::vector<std::uint32_t> sorted(count);
        for (std::uint32_t i = 0; i < count; ++i) sorted[i] = i;
        order->sort(sorted, [&exam](std::uint32_t i) { return exam->nameOf(i); });
        std::vector<Examination::ReadEntry> read(count);
        for (std::size_t i = 0; i < count; ++i) read[i] = exam->read[sorted[i]];
        exam->read = std::move(read);
    }
    std::vector<std::size_t> subFolderAt;
    for (std::size_t i = 0; i < count; ++i) {
        if (rules_.walksSubFolder(exam->nameOf(i), exam->read[i].attributes, folder->depth)) {
            subFolderAt.push_back(i);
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
    exam->chunks = std::max<std::size_t>(1, (count + kExamineChunk - 1) / kExamineChunk);
    exam->gone.assign(count, 0);
    exam->lines.resize(exam->chunks);
    exam->failures.resize(exam->chunks);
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
    if (exam->cut) return false;

    // The sub-folders gone since their names were read are not walked (nor reported:
    // they are gone, not unreadable).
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
    std::vector<EntryFailure> failedEntries;
    for (const auto& chunkFailures : exam->failures) {
        for (const Examination::Failure& failure : chunkFailures) {
            if (!rules_.tellsFailureOf(exam->nameOf(failure.at))) continue;
            failedEntries.push_back({std::string(exam->nameOf(failure.at)), failure.error});
            bytes += failedEntries.back().name.size() + 32;
        }
    }

    std::lock_guard lock(mutex_);
    if (folder->state != AheadState::kReading) return false;
    for (const auto& child : gone) {
        if (child && child->state != AheadState::kCancelled) cancelLocked(*child);
    }
    folder->children = std::move(children);
    folder->subFolders = std::move(subFolders);
    folder->lines = std::move(exam->lines);
    folder->identity = identity;
    folder->error = error;
    folder->failedEntries = std::move(failedEntries);
    folder->bytes = bytes;
    moveLocked(*folder, AheadState::kRead);
    ++readFolders_;
    readBytes_ += bytes;
    return true;
}

bool ReadAhead::queueFound(AheadFolder& folder,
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
            // The chunk's names, summed: sorted, they are not one run of `names`.
            std::size_t names = 0;
            for (std::size_t i = begin; i < end; ++i) names += exam.read[i].length;
            out.reserve(names * (exam.builder.folderPrefixSize() > 0 ? 2 : 1) +
                        (end - begin) * (exam.builder.folderPrefixSize() + 40));
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (quitting()) {
                cut = true;
                break;
            }
            // Each thread's own entry, reused: its name keeps its room.
            thread_local FolderEntry entry;
            entry.name.assign(exam.nameOf(i));
            entry.attributes = exam.read[i].attributes;
            entry.size = 0;
            entry.lastWrite = LocalTime{};
            const std::uint32_t nameAt = exam.read[i].offset;
            const Examination::Examined* examined = RecordAt(exam.examinedByRead, nameAt);
            if (rules_.details() != EntryDetails::kKindOnly && examined == nullptr) {
                const int result = enumeration.examine(exam.handle, entry, rules_.details());
                if (result == EntryEnumeration::kEntryGone) {
                    exam.gone[i] = 1;
                    continue;
                }
                if (result != 0)
                    exam.failures[chunk].push_back({static_cast<std::uint32_t>(i), result});
            } else {
                // Kinds only, or an entry the read examined already (a link): its
                // details and failure are the read's.
                if (examined != nullptr) {
                    entry.size = examined->size;
                    entry.lastWrite = examined->lastWrite;
                }
                if (const Examination::Failure* failure = RecordAt(exam.readFailures, nameAt))
                    exam.failures[chunk].push_back({static_cast<std::uint32_t>(i), failure->error});
            }
            if (!rules_.shows(entry)) continue;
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
    if (rules_.details() != EntryDetails::kKindOnly) paced(began, end - begin);
}

}  // namespace tavrin::detail
