// A run of one folder's output, in the folder's order: what the folder reader
// makes and the writer gives out, whichever thread read the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lister/format/LineBuilder.h"

namespace tavrin::detail {

// Lines one after another in one string, each a 4-byte length and its bytes: a
// chunk's lines cost one allocation, not one each. The only packing of lines.
class PackedLines {
  public:
    // Appends the record `builder` makes of `entry` as the next line.
    // With `late`, the places of its late values are appended there (see
    // RecordFormat::appendRecord), as offsets in the line.
    void add(const LineBuilder& builder, const FolderEntry& entry,
             std::vector<LateSlot>* late = nullptr) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(std::uint32_t));
        builder.append(bytes_, entry, late);  // made in place, then its length before it
        const auto size = static_cast<std::uint32_t>(bytes_.size() - at - sizeof(std::uint32_t));
        std::memcpy(bytes_.data() + at, &size, sizeof size);
        ++count_;
    }
    // The line packed at `at`; moves `at` past it. `at` starts at 0 and the lines
    // end where `at` reaches bytes().
    std::string_view next(std::size_t& at) const {
        std::uint32_t size;
        std::memcpy(&size, bytes_.data() + at, sizeof size);
        at += sizeof size;
        const std::string_view line(bytes_.data() + at, size);
        at += size;
        return line;
    }
    std::size_t count() const { return count_; }
    std::size_t bytes() const { return bytes_.size(); }
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    // Forgets the lines, keeping the room.
    void clear() {
        bytes_.clear();
        count_ = 0;
    }

  private:
    std::string bytes_;
    std::size_t count_ = 0;
};

// An entry of a folder whose folder was read but which could not be examined
// itself (see WalkObserver::cannotExamine).
struct EntryFailure {
    std::string name;  // within its folder
    int error = 0;     // errno
    // Lines of its chunk that come before it: it is told after them, before the
    // line the entry itself may have.
    std::size_t beforeLine = 0;
};

// A line of a folder that waits for values known once that folder is read (the
// late columns, see LineSink).
struct WaitingLine {
    std::size_t line = 0;         // its place among its chunk's lines
    std::string name;             // the folder's name within its folder
    std::vector<LateSlot> slots;  // where its values go
    bool walked = false;          // the walk reads the folder (else it is counted apart)
};

// A file that may be met under another name too (hard links, a followed link):
// its bytes count once, where the walk meets it first.
struct SharedFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
};

// The lines of a run of a folder's entries and the failures among those entries,
// both in the folder's order.
struct FolderChunk {
    PackedLines lines;
    std::vector<EntryFailure> failures;
    std::vector<WaitingLine> waiting;  // in order; only with late columns
    // Entries of the run that a folder's count of items counts (Column::kItems:
    // any kind, not excluded; hidden ones as the read gives them), shown or not.
    std::uint64_t counted = 0;
    // With totals (WalkRules::totals): the bytes of the counted entries that are
    // not folders, but for those in `shared`; `partial` when one had no size.
    std::uint64_t fileBytes = 0;
    std::vector<SharedFile> shared;
    bool partial = false;

    // Bytes it holds, counted against what read-ahead may hold.
    std::size_t bytes() const {
        std::size_t total = lines.bytes();
        for (const EntryFailure& failure : failures) total += failure.name.size() + 32;
        for (const WaitingLine& w : waiting) total += w.name.size() + 48;
        total += shared.size() * sizeof(SharedFile);
        return total;
    }
    void clear() {
        lines.clear();
        failures.clear();
        waiting.clear();
        counted = 0;
        fileBytes = 0;
        shared.clear();
        partial = false;
    }
};

}  // namespace tavrin::detail
