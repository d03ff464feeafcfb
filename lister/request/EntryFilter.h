// Choosing entries by what they are: kind, extension, size and modification time
// (the words of fd). The values a request holds, and how front ends read them from
// text; WalkRules applies them (lister/walk/EntryChoice.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// A bound on a file's size.
struct SizeBound {
    enum class Kind : std::uint8_t {
        kAtLeast,  // "+N": N bytes or more
        kAtMost,   // "-N": N bytes or fewer
        kExactly,  // "N": exactly N bytes
    };
    Kind kind = Kind::kExactly;
    std::int64_t bytes = 0;
    friend bool operator==(const SizeBound&, const SizeBound&) = default;
};

// "[+|-]NUNIT" as fd takes it: N decimal digits, then the unit, in either case: b
// (bytes), k m g t (powers of 1000) or ki mi gi ti (powers of 1024), a "b" after
// them allowed (kb, KiB). The unit is needed (find's -size counts blocks without
// one; a number alone would mislead). None for any other text, or a size past
// 2^63 - 1 bytes.
std::optional<SizeBound> ParseSizeBound(std::string_view text);

// A moment a modification time is held against.
struct TimeBound {
    // true: `seconds` before the start of the walk (a duration); false: `seconds`
    // since the epoch (a date).
    bool ago = false;
    std::int64_t seconds = 0;
    friend bool operator==(const TimeBound&, const TimeBound&) = default;
};

// A duration ("10min", "36h", "2d", "3weeks", "1h 30min": several add up, blanks
// between them allowed) or a local date and time ("2024-05-04" (midnight),
// "2024-05-04 09:07", "2024-05-04 09:07:33", a "T" in place of the blank too), in
// the time zone TZ names, as mktime takes it. Duration units, after a number:
// s sec second seconds, m min minute minutes, h hr hour hours, d day days, w week
// weeks, M month months (30.44 days), y year years (365.25 days). None for any other
// text, a date that does not exist (2023-02-30), or a duration past 2^63 - 1
// seconds.
std::optional<TimeBound> ParseTimeBound(std::string_view text);

// The kinds --type chooses, as bits (TypeBits).
enum class TypeBits : std::uint32_t {
    kFile = 1u << 0,         // "f", "file": a regular file
    kFolder = 1u << 1,       // "d", "dir", "directory", "folder"
    kLink = 1u << 2,         // "l", "link", "symlink": a link shown as itself
    kFifo = 1u << 3,         // "p", "pipe", "fifo"
    kSocket = 1u << 4,       // "s", "socket"
    kBlockDevice = 1u << 5,  // "b", "block-device"
    kCharDevice = 1u << 6,   // "c", "char-device"
};
// The bit of the kind `word` names (the words above); none for another word.
std::optional<std::uint32_t> ParseEntryType(std::string_view word);
// The bit of the kind bits (S_IFMT) of FolderEntry::mode; a folder by `folder`,
// an unknown kind (0) as a file.
std::uint32_t TypeBitOf(std::uint32_t mode, bool folder);

// An extension as --extension takes it: without its dot (one leading "." is taken
// off: ".txt" is "txt"), not empty, without "/" or NUL. None for anything else.
std::optional<std::string> ParseExtension(std::string_view text);

// What a listing chooses by besides names; the default chooses nothing out. Every
// field set must admit an entry for it to be listed (as the name patterns must);
// none decides what is walked: sub-folders are walked whether their own entry is
// listed or not.
struct EntryFilter {
    // Bits of TypeBits: an entry is listed when its kind is one of them (0: any).
    // The kind is what the listing shows: a followed link is what it leads to, so
    // with links followed kLink is a link that leads nowhere or whose way could not
    // be examined (as fd -L -t l and find -L -type l); with them not followed, every
    // link.
    std::uint32_t types = 0;
    // An entry is listed when its name ends in "." and one of these, in either case
    // (the full case folding of --iname), with at least one byte before that
    // ("archive.tar.gz" has "gz" and "tar.gz"; ".gz" has none). Folders have no
    // extension.
    std::vector<std::string> extensions;
    // An entry that is not a folder is listed when its size meets every bound;
    // folders (whose size is "-") and entries that could not be examined never do.
    std::vector<SizeBound> sizes;
    // An entry is listed when it was last modified at or after this moment, and
    // strictly before that one (changedBefore); an entry that could not be examined
    // never is. Durations count back from the walk's start, taken once.
    std::optional<TimeBound> changedWithin;
    std::optional<TimeBound> changedBefore;

    bool choosesAny() const {
        return types != 0 || !extensions.empty() || !sizes.empty() || changedWithin ||
               changedBefore;
    }
    bool needsSize() const { return !sizes.empty(); }
    bool needsTime() const { return changedWithin || changedBefore; }
    friend bool operator==(const EntryFilter&, const EntryFilter&) = default;
};

}  // namespace tavrin
