#include "lister/read/FolderReader.h"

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
    listed_ = depth <= 1 || rules_.listsBelow(depth - 1);
    count_ = 0;
    ended_ = false;
    readError_ = 0;
    handle_ = -1;
    cut_ = false;
    names_.clear();
    held_.clear();
    detailsOf_.clear();
    targets_.clear();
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
    if (!rules_.late()) {
        if (listed_ && rules_.shows(entry, failure == 0)) chunk.lines.add(builder_, entry);
        return;
    }
    const bool counted = rules_.tellsFailureOf(entry.name);
    chunk.counted += counted ? 1 : 0;
    if (counted && rules_.totals() && !entry.isFolder()) {
        if (failure != 0 || Has(entry.missing, EntryDetails::kSize)) {
            chunk.partial = true;  // bytes not known
        } else if (entry.links > 1 || (entry.link && rules_.followsLinks())) {
            // Met again elsewhere maybe: the walk counts it once, in walking order.
            chunk.shared.push_back({entry.device, entry.inode, entry.size});
        } else {
            chunk.fileBytes += static_cast<std::uint64_t>(std::max<std::int64_t>(entry.size, 0));
        }
    }
    if (!listed_ || !rules_.shows(entry, failure == 0)) return;
    if (!entry.isFolder()) {
        chunk.lines.add(builder_, entry);
        return;
    }
    // Its items are known once it is read: by the walk, or apart by the writer.
    WaitingLine waiting;
    waiting.line = chunk.lines.count();
    waiting.name = entry.name;
    waiting.walked = chooses(entry.name, entry.attributes);
    chunk.lines.add(builder_, entry, &waiting.slots);
    if (!waiting.slots.empty()) chunk.waiting.push_back(std::move(waiting));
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
    const EntryDetails wanted = rules_.details();
    const bool needed = (wanted & kExaminedDetails) != EntryDetails::kKindOnly;
    // Read after the names, the details of links need their targets already (a
    // link's kind was settled by a stat the read made).
    const EntryDetails target = wanted & EntryDetails::kTarget;
    held_.reserve(64);
    names_.reserve(1024);
    int error = enumeration.start(
        handle, examining || wanted == EntryDetails::kNamesOnly ? wanted : target, rules_.hidden());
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
                if (known || error != 0 || (entry_.link && target != EntryDetails::kKindOnly)) {
                    detail = keepDetails(error, known);
                }
                error = 0;
                const std::uint32_t flags = (entry_.attributes & kFolderAttribute) |
                                            (entry_.mode & kKindBits) |
                                            (entry_.link ? kLinkFlag : 0);
                held_.push_back(
                    {at, static_cast<std::uint32_t>(entry_.name.size()), flags, detail});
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

std::uint32_t FolderReader::keepDetails(int failure, bool known) {
    // Places are 32-bit: targets past 4 GiB are out of room.
    if (targets_.size() + entry_.target.size() > kNoDetail) throw std::bad_alloc();
    Detail kept;
    kept.size = entry_.size;
    kept.modified = entry_.modified;
    kept.accessed = entry_.accessed;
    kept.created = entry_.created;
    kept.mode = entry_.mode;
    kept.owner = entry_.owner;
    kept.group = entry_.group;
    kept.device = entry_.device;
    kept.inode = entry_.inode;
    kept.links = entry_.links;
    kept.missing = entry_.missing;
    kept.targetAt = static_cast<std::uint32_t>(targets_.size());
    kept.targetLength = static_cast<std::uint32_t>(entry_.target.size());
    kept.failure = failure;
    kept.known = known;
    targets_.append(entry_.target);
    detailsOf_.push_back(kept);
    return static_cast<std::uint32_t>(detailsOf_.size() - 1);
}

void FolderReader::restoreDetails(const Detail& detail, FolderEntry& entry) const {
    entry.size = detail.size;
    entry.modified = detail.modified;
    entry.accessed = detail.accessed;
    entry.created = detail.created;
    entry.mode = detail.mode;
    entry.owner = detail.owner;
    entry.group = detail.group;
    entry.device = detail.device;
    entry.inode = detail.inode;
    entry.links = detail.links;
    entry.missing = detail.missing;
    entry.target.assign(targets_, detail.targetAt, detail.targetLength);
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
                keys.folder = (held.flags & kFolderAttribute) != 0;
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
        if (chooses(nameAt(i), held_[i].flags & kFolderAttribute)) subFolders_.push_back(i);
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
    const EntryDetails wanted = rules_.details();
    // The examined details, read here when the read did not; a link's target was
    // read with the names.
    const EntryDetails examined = wanted & kExaminedDetails;
    const bool examineHere =
        details_ == Details::kAfterReading && examined != EntryDetails::kKindOnly;
    FolderEntry entry;  // this thread's own: several may make chunks of one folder
    for (std::size_t i = begin; i < end; ++i) {
        if (!goOn()) return false;
        const Held& held = held_[i];
        entry.name.assign(nameAt(static_cast<std::uint32_t>(i)));
        entry.attributes = held.flags & kFolderAttribute;
        entry.mode = held.flags & kKindBits;
        entry.link = (held.flags & kLinkFlag) != 0;
        entry.size = 0;
        entry.modified = entry.accessed = entry.created = FileTime{};
        entry.owner = entry.group = 0;
        entry.device = entry.inode = 0;
        entry.links = 0;
        entry.target.clear();
        entry.missing = EntryDetails::kKindOnly;
        const Detail* detail = held.detail != kNoDetail ? &detailsOf_[held.detail] : nullptr;
        if (detail != nullptr) restoreDetails(*detail, entry);
        int failure = detail != nullptr ? detail->failure : 0;
        if (examineHere && (detail == nullptr || !detail->known)) {
            // Not examined by the read (which examined a link to learn its kind,
            // and gave its details and failure then).
            const int result = enumeration.examine(handle_, entry, examined);
            if (result == EntryEnumeration::kEntryGone) {
                gone_[i] = 1;
                continue;
            }
            failure = result;
        }
        record(entry, failure, out);
    }
    return true;
}

}  // namespace tavrin::detail
