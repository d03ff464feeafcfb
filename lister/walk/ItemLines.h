// The walk's side of the late values (the items column): which waiting line is
// whose, what the walk counts for each folder it reads, and which folders are
// counted apart; the lines themselves go through LateLines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
// read.
class ItemLines {
  public:
    // `stopped` tells that the walk was asked to stop (nothing more is counted).
    ItemLines(LineSink& sink, const WalkRules& rules, EntryEnumeration& enumeration,
              std::size_t holdMemory, std::function<bool()> stopped);

    // A complete line.
    void append(std::string_view line) { lines_.append(line); }
    // The line `waiting` of the folder being read, whose text is `line`.
    void appendWaiting(std::string_view line, const WaitingLine& waiting);
    // Entries a chunk of the folder being read counted.
    void counted(std::uint64_t entries) { count_ += entries; }

    // In step with the walker's folders: a folder pushed on its stack and popped
    // (what still waits for its sub-folders then is unknown).
    void pushFolder() { levels_.emplace_back(); }
    void popFolder();
    // The sub-folder `name` of the folder on top is about to be entered.
    void entering(const std::string& name);
    // It was entered and read, or not: then, unless stopped, it is counted apart at
    // `path`, its full path.
    void entered(const std::string& path);
    // The folder on top is being read, then was (`error` 0: whole), at `path`.
    void folderStarts() { count_ = 0; }
    void folderRead(int error, std::string_view path);

    // Completes what still waits, gives out what is held (see LateLines::finish).
    void finish() { lines_.finish(); }

  private:
    LateLines lines_;
    const WalkRules& rules_;
    EntryEnumeration& enumeration_;
    std::function<bool()> stopped_;
    // Per folder on the stack: the waiting lines of its sub-folders to walk, by name.
    std::vector<std::unordered_map<std::string, std::uint64_t>> levels_;
    std::optional<std::uint64_t> entering_;  // the line of the folder being entered
    std::uint64_t count_ = 0;                // of the folder being read
    std::vector<std::pair<std::uint64_t, std::string>> apart_;  // its sub-folders not walked
    std::string path_;
};

}  // namespace tavrin::detail
