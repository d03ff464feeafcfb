// One entry of a folder as a read of it reports it.
#pragma once

#include <cstdint>
#include <string>

#include "lister/time/LocalTime.h"

namespace tavrin {

// The attribute bit that marks a folder (a link to a folder counts as a folder).
inline constexpr std::uint32_t kFolderAttribute = 0x10;

// What an entry is, as the listing shows it: a link that is followed is what it
// leads to; kLink is a link shown as itself (not followed, leading nowhere, or one
// whose way could not be examined).
enum class EntryType : std::uint8_t {
    kFile,  // a regular file (and what a read could not tell apart)
    kFolder,
    kLink,
    kFifo,
    kSocket,
    kBlockDevice,
    kCharDevice,
};

// Where the type of an entry that is not a folder is kept in its attributes (bits 8
// to 11; 0 there is kFile): the held table of a folder's entries keeps the
// attributes whole, so the type costs no room of its own.
inline constexpr std::uint32_t kTypeShift = 8;
inline constexpr std::uint32_t kTypeMask = 0xF00;

// The attributes of an entry of `type`.
constexpr std::uint32_t AttributesOf(EntryType type) {
    return type == EntryType::kFolder ? kFolderAttribute
                                      : static_cast<std::uint32_t>(type) << kTypeShift;
}

// A moment as the file system keeps it: seconds since the epoch and nanoseconds.
struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // 0..999999999
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// One entry reported by a folder enumeration.
struct FolderEntry {
    std::string name;              // the name within its folder, raw bytes as stored
    std::uint32_t attributes = 0;  // kFolderAttribute, and the type (kTypeMask)
    std::int64_t size = 0;         // bytes; meaningful when details were asked for
    LocalTime lastWrite;           // local last-write time; meaningful when details were asked for
    Timestamp lastWriteTime;       // the same moment, whole (for orders and choices by time)
    // Set by a read of names and kinds only (EntryEnumeration::next) for an entry it
    // had to examine anyway to learn its kind (a link followed, a kind the folder
    // does not record): size and time are then filled in as a read with every
    // detail fills them, and the entry needs no examination of its own.
    bool examined = false;

    bool isFolder() const { return (attributes & kFolderAttribute) != 0; }
    EntryType type() const {
        if (isFolder()) return EntryType::kFolder;
        const std::uint32_t bits = (attributes & kTypeMask) >> kTypeShift;
        return bits <= static_cast<std::uint32_t>(EntryType::kCharDevice)
                   ? static_cast<EntryType>(bits)
                   : EntryType::kFile;
    }
};

}  // namespace tavrin
