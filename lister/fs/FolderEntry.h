// One entry of a folder as a read of it reports it.
#pragma once

#include <cstdint>
#include <string>

#include "lister/time/LocalTime.h"

namespace tavrin {

// The attribute bit that marks a folder (a link to a folder counts as a folder).
inline constexpr std::uint32_t kFolderAttribute = 0x10;

// A time as the file system keeps it: seconds since the epoch (UTC) and the
// nanoseconds after them.
struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // 0..999999999
    friend bool operator==(const FileTime&, const FileTime&) = default;
    friend bool operator<(const FileTime& a, const FileTime& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
    }
};

// One entry reported by a folder enumeration.
struct FolderEntry {
    std::string name;              // the name within its folder, raw bytes as stored
    std::uint32_t attributes = 0;  // kFolderAttribute decides what is walked
    std::int64_t size = 0;         // bytes; meaningful when details were asked for
    LocalTime lastWrite;           // local last-write time; meaningful when details were asked for
    FileTime modified;             // the same last write, whole (for orders and choices)
    // The kind bits (S_IFMT) of what the listing shows: what a followed link leads
    // to, the link itself (S_IFLNK) where it is not followed or leads nowhere. 0
    // where the read could not tell (an enumeration that does not say: a folder is
    // then what isFolder() says, anything else a file).
    std::uint32_t mode = 0;
    // Set by a read of names and kinds only (EntryEnumeration::next) for an entry it
    // had to examine anyway to learn its kind (a link followed, a kind the folder
    // does not record): size and time are then filled in as a read with every
    // detail fills them, and the entry needs no examination of its own.
    bool examined = false;

    bool isFolder() const { return (attributes & kFolderAttribute) != 0; }
};

}  // namespace tavrin
