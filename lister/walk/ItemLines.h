// The walk's side of the late values (the items column, and the totals over a
// sub-tree: total-items and, with folderSizes, the size): which waiting line is
// whose, what the walk counts for each folder it reads and below it, and which
// folders are counted apart; the lines themselves go through LateLines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "lister/read/FolderChunk.h"
#include "lister/walk/LateLines.h"
#include "lister/walk/WalkRules.h"

namespace tavrin::detail {

// One per walk whose columns have late values; the walker tells it each step, on
// its own thread. A folder's line waits from when its parent's chunk gives it until
// that folder is read (its count is what its chunks counted), or, where the walk
// does not read it, until it is counted apart (CountItemsApart) after its parent's
// read. With totals (WalkRules::totals) the line waits until the walk pops the
// folder, its whole sub-tree walked: the totals are what its own chunks counted and
// its sub-folders' totals; a file met again by its identity (SharedFile) counts
// where it was met first in walking order, so the totals are the same at every
// thread count.
class ItemLines {
  public:
    // `stopped` tells that the walk was asked to stop (nothing more is counted).
    ItemLines(LineSink& sink, const WalkRules& rules, EntryEnumeration& enumeration,
              std::size_t holdMemory, std::function<bool()> stopped);

    // A complete line.
    void append(std::string_view line) { lines_.append(line); }
    // The line `waiting` of the folder being read, whose text is `line`.
    void appendWaiting(std::string_view line, const WaitingLine& waiting);
    // What a chunk of the folder being read counted.
    void counted(const FolderChunk& chunk);

    // In step with the walker's folders: a folder pushed on its stack (the one being
    // entered, or the start folder) and popped (what still waits for its
    // sub-folders then is unknown; its totals are complete).
    void pushFolder();
    void popFolder();
    // The sub-folder `name` of the folder on top is about to be entered.
    void entering(const std::string& name);
    // It was entered and read, or not: then, unless stopped, its items are counted
    // apart at `path`, its full path, and its totals are unknown; `failed` when it
    // could not be opened (the totals above it are then partial).
    void entered(const std::string& path, bool failed);
    // The folder on top is being read, then was (`error` 0: whole), at `path`.
    void folderStarts() { count_ = 0; }
    void folderRead(int error, std::string_view path);

    // Completes what still waits (the totals of the folders a stop cut short are
    // partial), gives out what is held (see LateLines::finish).
    void finish();

  private:
    struct Totals {
        std::uint64_t bytes = 0;
        std::uint64_t entries = 0;
        bool partial = false;
    };
    // Per folder on the stack.
    struct Level {
        std::unordered_map<std::string, std::uint64_t> waiting;  // its sub-folders' lines
        std::optional<std::uint64_t> line;                       // its own line, while it waits
        std::optional<std::uint64_t> items;  // its count once read whole (totals)
        Totals totals;
        bool unread = false;  // its read failed before its first entry: nothing known
    };
    struct FileKey {
        std::uint64_t device;
        std::uint64_t inode;
        friend bool operator==(const FileKey&, const FileKey&) = default;
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey& key) const {
            return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15ull ^ key.device);
        }
    };
    // Completes the line of the folder on top with its totals, adds them to its
    // parent's and pops it.
    void closeLevel();
    LateValues valuesApart(const std::string& path);

    LateLines lines_;
    const WalkRules& rules_;
    EntryEnumeration& enumeration_;
    std::function<bool()> stopped_;
    std::vector<Level> levels_;
    std::optional<std::uint64_t> entering_;  // the line of the folder being entered
    std::uint64_t count_ = 0;                // of the folder being read
    std::vector<std::pair<std::uint64_t, std::string>> apart_;  // its sub-folders not walked
    std::unordered_set<FileKey, FileKeyHash> seen_;             // shared files counted
    std::string path_;
};

}  // namespace tavrin::detail
