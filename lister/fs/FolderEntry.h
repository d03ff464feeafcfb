// One entry of a folder as a read of it reports it.
#pragma once

#include <cstdint>
#include <string>

namespace tavrin {

// The attribute bit that marks a folder (a link to a folder counts as a folder).
inline constexpr std::uint32_t kFolderAttribute = 0x10;

// What a read of entries reports besides names and kinds: each detail is one bit,
// so that a read asks for the details its columns need and no more. A detail that
// needs the entry examined costs one statx for all of them together.
enum class EntryDetails : std::uint32_t {
    kKindOnly = 0,        // name and folder bit; nothing else need be set
    kSize = 1u << 0,      // the size (following links, as every detail)
    kModified = 1u << 1,  // the last-write time
    kSizeAndTime = kSize | kModified,
    kAccessed = 1u << 2,  // the last-access time
    kCreated = 1u << 3,   // the birth time, where the file system keeps one
    kMode = 1u << 4,      // the kind and permission bits (FolderEntry::mode)
    kOwner = 1u << 5,     // the owner's user id
    kGroup = 1u << 6,     // the group id
    kTarget = 1u << 7,    // a link's target as stored (read for links only)
    // Names alone, for a read that only counts entries: the kind is what the
    // folder records (a link or an entry of unknown kind is not looked at). Goes
    // with no other bit.
    kNamesOnly = 1u << 8,
    kIdentity = 1u << 9,  // the device, inode and count of hard links
};
constexpr EntryDetails operator|(EntryDetails a, EntryDetails b) {
    return static_cast<EntryDetails>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr EntryDetails operator&(EntryDetails a, EntryDetails b) {
    return static_cast<EntryDetails>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr EntryDetails& operator|=(EntryDetails& a, EntryDetails b) { return a = a | b; }
// Whether `details` holds every bit of `wanted` (and `wanted` is not kKindOnly).
constexpr bool Has(EntryDetails details, EntryDetails wanted) {
    return wanted != EntryDetails::kKindOnly && (details & wanted) == wanted;
}
// The details that need the entry examined (a stat); kTarget needs a link read.
inline constexpr EntryDetails kExaminedDetails = EntryDetails::kSize | EntryDetails::kModified |
                                                 EntryDetails::kAccessed | EntryDetails::kCreated |
                                                 EntryDetails::kMode | EntryDetails::kOwner |
                                                 EntryDetails::kGroup | EntryDetails::kIdentity;
// Whether a read with `details` examines entries (or reads links) beyond their kinds.
constexpr bool ExaminesEntries(EntryDetails details) {
    return (details & (kExaminedDetails | EntryDetails::kTarget)) != EntryDetails::kKindOnly;
}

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
    std::uint32_t attributes = 0;  // only kFolderAttribute is consulted
    // The details below are meaningful when a read asked for them, except those
    // in `missing`.
    std::int64_t size = 0;  // bytes
    FileTime modified;      // last write
    FileTime accessed;      // last access
    FileTime created;       // birth
    // The kind (S_IFMT) and permission bits, of what a followed link leads to (of
    // the link itself where it is not followed or leads nowhere). The kind bits are
    // set by every read where the folder records the kind (0: unknown), the
    // permission bits with kMode.
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;  // user id
    std::uint32_t group = 0;  // group id
    // kIdentity: what tells the file from every other (of what a followed link
    // leads to), and how many names it has (hard links; 0 where unknown).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t links = 0;
    std::string target;  // kTarget, for a link: what it holds
    // The details asked for that could not be had: all of them for an entry that
    // could not be examined (its line shows "?" there), kCreated where the file
    // system keeps no birth time, kTarget for a link that could not be read.
    EntryDetails missing = EntryDetails::kKindOnly;
    bool link = false;  // the entry itself is a symbolic link, followed or not; set
                        // where the read knows it (the folder records links)
    // Set by a read of names and kinds only (EntryEnumeration::next) for an entry it
    // had to examine anyway to learn its kind (a link followed, a kind the folder
    // does not record): its details are then filled in as a read with every
    // detail fills them, and the entry needs no examination of its own.
    bool examined = false;

    bool isFolder() const { return (attributes & kFolderAttribute) != 0; }
};

}  // namespace tavrin
