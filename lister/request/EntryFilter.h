// Choosing entries by what they are: type, extension, size and modification time
// (the words of fd). The values as a request holds them, how front ends read them
// from text, and the choice they make of an examined entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lister/fs/FolderEntry.h"
#include "lister/names/NameMatch.h"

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

// "[+|-]N[UNIT]": N decimal digits; UNIT b (bytes, the default), k m g t (powers of
// 1000) or ki mi gi ti (powers of 1024), in either case, a "b" after them allowed
// (kb, KiB). None for any other text, or a size past 2^63 - 1 bytes.
std::optional<SizeBound> ParseSizeBound(std::string_view text);

// A moment a modification time is held against.
struct TimeBound {
    // true: `seconds` before the start of the walk (a duration); false: `seconds`
    // since the epoch (a date).
    bool ago = false;
    std::int64_t seconds = 0;
    friend bool operator==(const TimeBound&, const TimeBound&) = default;
};

// A duration ("10min", "36h", "2d", "3weeks", "1h 30min") or a local date and time
// ("2024-05-04", "2024-05-04 09:07", "2024-05-04 09:07:33"; midnight when no time
// is given; in the time zone TZ names, as mktime takes it). Duration units: s sec
// second(s), m min minute(s), h hr hour(s), d day(s), w week(s), M month(s) (30.44
// days), y year(s) (365.25 days), each after a number; several add up. None for
// any other text, a date that does not exist (2023-02-30), or a duration past
// 2^63 - 1 seconds.
std::optional<TimeBound> ParseTimeBound(std::string_view text);

// The types a word names (--type): f file, d folder (directory), l link (symlink),
// p fifo (pipe), s socket, b block-device, c char-device, and "device" for both
// kinds of device; as bits of TypeBit. None for another word.
std::optional<std::uint32_t> ParseEntryTypes(std::string_view word);
constexpr std::uint32_t TypeBit(EntryType type) {
    return std::uint32_t{1} << static_cast<unsigned>(type);
}

// An extension as --extension takes it: without its dot (a leading "." is taken
// off), not empty, without "/". None for anything else.
std::optional<std::string> ParseExtension(std::string_view text);

// What a listing chooses by besides names; empty fields choose nothing out.
struct EntryFilter {
    // Bits of TypeBit: an entry is listed when its type is one of them (0: any).
    // The type is what the listing shows: a followed link is what it leads to, so
    // with links followed kLink is a link that leads nowhere (or whose way could not
    // be examined); with them not followed, every link.
    std::uint32_t types = 0;
    // An entry is listed when its name ends in "." and one of these, in either case
    // (letters as the locale's character set has them), with at least one byte
    // before that ("archive.tar.gz" has "gz" and "tar.gz"; ".bashrc" has none).
    // Folders have no extension.
    std::vector<std::string> extensions;
    // A file (an entry that is not a folder) is listed when its size meets every
    // bound; folders and entries that could not be examined never do.
    std::vector<SizeBound> sizes;
    // An entry is listed when it was last modified at or after this moment, and
    // (changedBefore) strictly before that one; an entry that could not be examined
    // never is.
    std::optional<TimeBound> changedWithin;
    std::optional<TimeBound> changedBefore;

    bool choosesByType() const { return types != 0; }
    bool needsSize() const { return !sizes.empty(); }
    bool needsTime() const { return changedWithin || changedBefore; }
    friend bool operator==(const EntryFilter&, const EntryFilter&) = default;
};

// An EntryFilter made ready for one walk: durations measured back from `start`, the
// extensions made into patterns.
class EntryChoice {
  public:
    EntryChoice(const EntryFilter& filter, const Timestamp& start);

    // Whether `entry` (examined as the filter needs, `examined` false when that
    // failed) is listed by the filter.
    bool admits(const FolderEntry& entry, bool examined) const;

  private:
    std::uint32_t types_;
    std::vector<NamePattern> extensions_;
    std::vector<SizeBound> sizes_;
    std::optional<Timestamp> notBefore_;  // changed within: at or after this
    std::optional<Timestamp> before_;     // changed before: before this
};

// The moment now (CLOCK_REALTIME).
Timestamp Now();

}  // namespace tavrin
