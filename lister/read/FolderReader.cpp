#include "lister/read/FolderReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <utility>

#include "lister/names/NameOrder.h"
#include "lister/read/EntryOrder.h"

namespace tavrin::detail {

FolderReader::FolderReader(const WalkRules& rules) : rules_(rules), builder_(rules.lineBuilder()) {}

void FolderReader::begin(std::string_view path, int depth) {
    builder_.setFolder(path);
    depth_ = depth;
    count_ = 0;
    ended_ = false;
    readError_ = 0;
    handle_ = -1;
    cut_ = false;
    names_.clear();
    held_.clear();
    detailsOf_.clear();
    subFolders_.clear();
    gone_.clear();
}

inline bool FolderReader::chooses(std::string_view name, std::uint32_t attributes) const {
    return rules_.walksSubFolder(name, attributes, depth_);
}

inline void FolderReader::record(const FolderEntry& entry, int failure, FolderChunk& chunk) const {
    if (failure != 0 && rules_.tellsFailureOf(entry.name)) {
        chunk.failures.push_back({entry.name, failure, chunk.lines.count()});
    }
    if (rules_.shows(entry, failure == 0)) chunk.lines.add(builder_, entry);
}

int FolderReader::startStream(EntryEnumeration& enumeration, int handle) {
    const int error = enumeration.start(handle, rules_.details(), rules_.hidden());
    ended_ = error != 0;
    readError_ = error;
    return error;
}

bool FolderReader::streamChunk(EntryEnumeration& enumeration, FolderChunk& chunk,
                               std::vector<std::string>& subFolders, std::size_t most) {
    chunk.clear();
    std::size_t read = 0;
    while (!ended_ && read < most) {
        int error = 0;
        if (!enumeration.next(entry_, error)) {
            ended_ = true;
            readError_ = error;
            break;
        }
        ++read;
        ++count_;
        if (chooses(entry_.name, entry_.attributes)) subFolders.push_back(entry_.name);
        record(entry_, error, chunk);
    }
    return read > 0;
}

int FolderReader::endStream(EntryEnumeration& enumeration) {
    enumeration.close();
    return readError_;
}

int FolderReader::readAll(EntryEnumeration& enumeration, int handle, Details details,
                          const std::function<bool()>& goOn) {
    handle_ = handle;
    // An order by size or time needs every entry's details before it can put the
    // first in its place: the read examines them all.
    if (rules_.sortOrder().needsSize() || rules_.sortOrder().needsTime()) {
        details = Details::kWhileReading;
    }
    details_ = details;
    const bool examining = details == Details::kWhileReading;
    const bool needed = rules_.details() != EntryDetails::kKindOnly;
    held_.reserve(64);
    names_.reserve(1024);
    int error = enumeration.start(handle, examining ? rules_.details() : EntryDetails::kKindOnly,
                                  rules_.hidden());
    if (error == 0) {
        try {
            while (enumeration.next(entry_, error)) {
                if (!goOn()) {
                    cut_ = true;
                    error = 0;
                    break;
                }
                ++count_;
                // Places are 32-bit: a folder whose names pass 4 GiB is out of room.
                if (names_.size() + entry_.name.size() > kNoDetail) throw std::bad_alloc();
                const auto at = static_cast<std::uint32_t>(names_.size());
                // Details kept where they are known and needed: every entry when the
                // read examines, else only what it examined to learn a kind.
                const bool known = needed && (examining || entry_.examined);
                std::uint32_t detail = kNoDetail;
                if (known || error != 0) {
                    detail = static_cast<std::uint32_t>(detailsOf_.size());
                    detailsOf_.push_back(
                        {entry_.size, entry_.lastWrite, entry_.modified, error, known});
                }
                error = 0;
                held_.push_back({at, static_cast<std::uint32_t>(entry_.name.size()),
                                 entry_.attributes | (entry_.mode & S_IFMT), detail});
                names_.append(entry_.name);
            }
        } catch (...) {
            enumeration.close();
            throw;
        }
    }
    enumeration.close();
    return error;
}

std::string_view FolderReader::nameAt(std::uint32_t place) const {
    return std::string_view(names_).substr(held_[place].offset, held_[place].length);
}

void FolderReader::order() {
    const std::size_t count = held_.size();
    if (const NameOrder* byName = rules_.nameOrder(); byName != nullptr && count > 1) {
        // In the listing's order from here on: sub-folders, chunks and lines all
        // follow it.
        std::vector<std::uint32_t> sorted;
        OrderEntries(
            rules_.sortOrder(), *byName, count,
            [this](std::uint32_t i) {
                const Held& held = held_[i];
                OrderKeys keys;
                keys.name = nameAt(i);
                keys.folder = (held.attributes & kFolderAttribute) != 0;
                if (held.detail != kNoDetail) {
                    const Detail& detail = detailsOf_[held.detail];
                    keys.examined = detail.known && detail.failure == 0;
                    keys.size = detail.size;
                    keys.modified = detail.modified;
                }
                return keys;
            },
            sorted);
        std::vector<Held> ordered(count);
        for (std::size_t i = 0; i < count; ++i) ordered[i] = held_[sorted[i]];
        held_ = std::move(ordered);
    }
    subFolders_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (chooses(nameAt(i), held_[i].attributes)) subFolders_.push_back(i);
    }
    gone_.assign(count, 0);
}

std::size_t FolderReader::chunks() const {
    return std::max<std::size_t>(1, (held_.size() + kExamineChunk - 1) / kExamineChunk);
}

bool FolderReader::makeChunk(EntryEnumeration& enumeration, std::size_t chunk, FolderChunk& out,
                             const std::function<bool()>& goOn) {
    out.clear();
    const std::size_t begin = std::min(chunk * kExamineChunk, held_.size());
    const std::size_t end = std::min(begin + kExamineChunk, held_.size());
    if (end > begin) {
        // Room for the chunk's lines at once, not grown a line at a time. The
        // chunk's names, summed: sorted, they are not one run of `names_`.
        std::size_t names = 0;
        for (std::size_t i = begin; i < end; ++i) names += held_[i].length;
        const std::size_t prefix = builder_.folderPrefixSize();
        out.lines.reserve(names * (prefix > 0 ? 2 : 1) + (end - begin) * (prefix + 40));
    }
    const bool examineHere =
        details_ == Details::kAfterReading && rules_.details() != EntryDetails::kKindOnly;
    FolderEntry entry;  // this thread's own: several may make chunks of one folder
    for (std::size_t i = begin; i < end; ++i) {
        if (!goOn()) return false;
        const Held& held = held_[i];
        entry.name.assign(nameAt(static_cast<std::uint32_t>(i)));
        entry.attributes = held.attributes & ~std::uint32_t{S_IFMT};
        entry.mode = held.attributes & S_IFMT;
        entry.size = 0;
        entry.lastWrite = LocalTime{};
        entry.modified = FileTime{};
        const Detail* detail = held.detail != kNoDetail ? &detailsOf_[held.detail] : nullptr;
        int failure = 0;
        if (examineHere && (detail == nullptr || !detail->known)) {
            const int result = enumeration.examine(handle_, entry, rules_.details());
            if (result == EntryEnumeration::kEntryGone) {
                gone_[i] = 1;
                continue;
            }
            failure = result;
        } else if (detail != nullptr) {
            // Examined by the read (all of them, or a link to learn its kind): its
            // details and its failure are the read's.
            if (detail->known) {
                entry.size = detail->size;
                entry.lastWrite = detail->lastWrite;
                entry.modified = detail->modified;
            }
            failure = detail->failure;
        }
        record(entry, failure, out);
    }
    return true;
}

}  // namespace tavrin::detail
