/*
 * Mirrors the walk's stack of folders with levels that gather counts, and moves the numbers of
 * waiting lines to where their values become known. A sub-folder's number starts in its parent's
 * level, passes through entering_ and lands in its own level when the walk pushes it; if it is
 * still in entering_ when entered() runs, the folder is counted apart. Without totals a line
 * completes at the end of its folder's read; with them it waits for the pop, where the sums also
 * go up to the parent.
 */
#include "lister/walk/ItemLines.h"

#include "lister/walk/ItemCount.h"

namespace tavrin::detail {
namespace {

LateValue ValueOf(std::optional<std::uint64_t> count) {
    return {count ? static_cast<std::int64_t>(*count) : 0, count.has_value()};
}

}  // namespace

ItemLines::ItemLines(LineSink& sink, const WalkRules& rules, EntryEnumeration& enumeration,
                     std::size_t holdMemory, std::function<bool()> stopped)
    : lines_(sink, rules.format(), holdMemory),
      rules_(rules),
      enumeration_(enumeration),
      stopped_(std::move(stopped)) {}

void ItemLines::appendWaiting(std::string_view line, const WaitingLine& waiting) {
    const std::uint64_t number = lines_.appendWaiting(line, waiting.slots);
    if (waiting.walked && !levels_.empty()) {
        levels_.back().waiting.emplace(waiting.name, number);
    } else {
        // Counting apart needs the enumeration, which may still be reading the parent, so the
        // folder is only noted here and counted in folderRead().
        apart_.emplace_back(number, waiting.name);
    }
}

void ItemLines::counted(const FolderChunk& chunk) {
    count_ += chunk.counted;
    if (!rules_.totals() || levels_.empty()) return;
    Totals& totals = levels_.back().totals;
    totals.entries += chunk.counted;
    totals.bytes += chunk.fileBytes;
    totals.partial = totals.partial || chunk.partial;
    for (const SharedFile& file : chunk.shared) {
        // insert() tells whether the key is new: a 10-byte file met in two folders adds 10 bytes
        // to the first one's totals and none to the second's.
        if (seen_.insert(FileKey{file.device, file.inode}).second) {
            totals.bytes += static_cast<std::uint64_t>(std::max<std::int64_t>(file.size, 0));
        }
    }
}

void ItemLines::pushFolder() {
    levels_.emplace_back();
    levels_.back().line = entering_;
    entering_.reset();
}

void ItemLines::closeLevel() {
    Level& level = levels_.back();
    // Sub-folders that were not entered after all (the way to them went away).
    for (const auto& [name, number] : level.waiting) lines_.completeCount(number, std::nullopt);
    // Set before the totals are used below, so that both this folder's line and its parent's sums
    // show the gap.
    if (!level.waiting.empty()) level.totals.partial = true;
    if (rules_.totals()) {
        if (level.line) {
            LateValues values;
            values.items = ValueOf(level.items);
            if (!level.unread) {
                values.size = {static_cast<std::int64_t>(level.totals.bytes), true,
                               level.totals.partial};
                values.totalItems = {static_cast<std::int64_t>(level.totals.entries), true,
                                     level.totals.partial};
            }
            lines_.completeBy(*level.line, values);
        }
        // The deepest folder is popped first, so these sums already hold its whole sub-tree: 5
        // entries in the parent and 3 from here make 8.
        if (levels_.size() > 1) {
            Totals& parent = levels_[levels_.size() - 2].totals;
            parent.bytes += level.totals.bytes;
            parent.entries += level.totals.entries;
            parent.partial = parent.partial || level.totals.partial;
        }
    }
    levels_.pop_back();
}

void ItemLines::popFolder() { closeLevel(); }

void ItemLines::entering(const std::string& name) {
    entering_.reset();
    auto& waiting = levels_.back().waiting;
    if (const auto it = waiting.find(name); it != waiting.end()) {
        entering_ = it->second;
        // Taken out of the map, or closeLevel() would complete the line as unknown.
        waiting.erase(it);
    }
}

LateValues ItemLines::valuesApart(const std::string& path) {
    LateValues values;
    if (!stopped_()) values.items = ValueOf(CountItemsApart(enumeration_, rules_, path, stopped_));
    return values;  // totals unknown: the walk does not go below a folder it did not enter
}

void ItemLines::entered(const std::string& path, bool failed) {
    // A folder that could not be opened was not pushed, so the level on top is its parent's.
    if (failed && rules_.totals() && !levels_.empty()) levels_.back().totals.partial = true;
    if (!entering_) return;
    // Not read by the walk: met again through a link, on another file system, or
    // it could not be opened.
    const std::uint64_t number = *entering_;
    entering_.reset();
    lines_.completeBy(number, valuesApart(path));
}

void ItemLines::folderRead(int error, std::string_view path) {
    const bool whole = error == 0 && !stopped_();
    Level& level = levels_.back();
    if (!whole) level.totals.partial = true;
    // An error before anything was counted leaves the totals unknown; after 4 entries they are
    // given as partial. The item count is unknown in both cases.
    level.unread = error != 0 && count_ == 0;
    if (level.line) {
        const std::optional<std::uint64_t> count =
            whole ? std::optional<std::uint64_t>(count_) : std::nullopt;
        if (rules_.totals()) {
            level.items = count;  // its line waits for its sub-tree
        } else {
            lines_.completeCount(*level.line, count);
            level.line.reset();
        }
    }
    for (const auto& [number, name] : apart_) {
        path_.assign(path).push_back('/');
        path_.append(name);
        lines_.completeBy(number, valuesApart(path_));
    }
    apart_.clear();
}

void ItemLines::finish() {
    // What is left on the stack was cut short by a stop.
    while (!levels_.empty()) {
        levels_.back().totals.partial = true;
        closeLevel();
    }
    lines_.finish();
}

}  // namespace tavrin::detail
