// The order a listing is asked for: the key, its direction, folders first, and
// whether the whole listing is one list.
#pragma once

#include <cstdint>

namespace tavrin {

// What entries are ordered by (the words and directions of ls --sort).
enum class SortKey : std::uint8_t {
    kNone,       // the order the file system gives
    kName,       // NameOrder: the locale's collation, numbers by value
    kSize,       // largest first; folders (size "-") after the files, by name
    kTime,       // the last modification, newest first
    kExtension,  // the extension (Column::kExtension) in name order, then the name;
                 // folders and names without one ("") first
};

// Ties of every key go by name (in name order), so the order is total: the same
// entries always come in the same order, at every thread count. An entry that
// could not be examined has no size and no time: in a size or time order it comes
// after the entries that have one (by name), as a folder does in a size order.
struct SortOrder {
    SortKey key = SortKey::kNone;
    // Turns the order around within its groups: smallest or oldest first, names
    // backwards. Folders stay first with foldersFirst, entries without a size or
    // time stay last. With kNone (and no foldersFirst) there is no order to turn.
    bool reverse = false;
    // Each folder's sub-folders before its files (with flat: every folder listed
    // before every file), each group in the key's order (with kNone, as read).
    bool foldersFirst = false;
    // The whole listing as one list in this order (the biggest files anywhere
    // first), instead of each folder's entries in order with the depth-first
    // grouping kept. It holds every line until the walk ends (see ListFolder).
    // Entries equal in every key come in walking order.
    bool flat = false;

    // Whether entries are put in an order other than the file system's.
    bool sorts() const { return key != SortKey::kNone || foldersFirst; }
    friend bool operator==(const SortOrder&, const SortOrder&) = default;
};

}  // namespace tavrin
