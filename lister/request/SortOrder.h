// The order a listing is asked for: the key, its direction and folders first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrin {

// What entries are ordered by (the words and directions of ls --sort).
enum class SortKey : std::uint8_t {
    kNone,       // "none": the order the file system gives
    kName,       // "name": NameOrder, the locale's collation with numbers by value
    kSize,       // "size": largest first; folders (size "-") after the files
    kTime,       // "time": the last modification, newest first
    kExtension,  // "extension": the extension (as Column::kExtension) in name
                 // order; folders and names without one ("") first
};

// The name of `key` as the command takes it ("name", "size", ...).
std::string_view SortKeyName(SortKey key);
// The key named `name` exactly; none for another word.
std::optional<SortKey> SortKeyByName(std::string_view name);
// Every key's name, in the order above.
std::span<const std::string_view> SortKeyNames();

// The order of each folder's entries, lines and sub-folders alike (sub-folders are
// walked in it, so the depth-first grouping stays). Ties of every key go by name
// (in name order), so the order is total: the same entries always come in the same
// order, at every thread count. An entry that could not be examined has no size
// and no time: in a size or time order it comes after the entries that have one,
// among them by name, as folders do in a size order.
struct SortOrder {
    SortKey key = SortKey::kNone;
    // Turns the order around within its groups: smallest or oldest first, names
    // backwards (ties too). The groups stay: folders first with foldersFirst,
    // entries without a size or time last. With kNone the order read is kept.
    bool reverse = false;
    // A folder's sub-folders before its files, each group in the key's order (with
    // kNone, as read).
    bool foldersFirst = false;

    // Whether entries are put in an order other than the file system's: a folder is
    // then read whole before its first line.
    bool sorts() const { return key != SortKey::kNone || foldersFirst; }
    // Whether the order needs every entry's size, or its time, before any line.
    bool needsSize() const { return key == SortKey::kSize; }
    bool needsTime() const { return key == SortKey::kTime; }
    friend bool operator==(const SortOrder&, const SortOrder&) = default;
};

}  // namespace tavrin
