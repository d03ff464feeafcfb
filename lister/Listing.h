// The listing request and the one-line text format of a listed entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lister/NameMatch.h"

namespace tavrin {

// The selected index of the "Show:" drop-down: which entries get a line.
// 0 files, 1 folders, 2 both; any other value (in practice -1, nothing selected)
// shows no entry at all, although the walk itself still runs.
using ShowMode = int;
inline constexpr ShowMode kShowFiles = 0;
inline constexpr ShowMode kShowFolders = 1;
inline constexpr ShowMode kShowFilesAndFolders = 2;
inline constexpr ShowMode kShowNothing = -1;

// The extra columns after the name; whatever is switched on is written in this
// fixed order: full path, size, modification date.
struct ListingColumns {
    bool fullPath = false;
    bool size = false;
    bool date = false;
};

// A calendar date and time of day in local time, minute resolution being all the
// line shows. The year is any year (it is not limited to 1980..2107).
struct LocalTime {
    std::int64_t year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

// The attribute bit that marks a folder (a link to a folder counts as a folder).
inline constexpr std::uint32_t kFolderAttribute = 0x10;

// One entry reported by a folder enumeration.
struct FolderEntry {
    std::string name;              // the name within its folder, raw bytes as stored
    std::uint32_t attributes = 0;  // only kFolderAttribute is consulted
    std::int64_t size = 0;         // bytes; meaningful when details were asked for
    LocalTime lastWrite;           // local last-write time; meaningful when details were asked for
    // Set by a read of names and kinds only (EntryEnumeration::next) for an entry it
    // had to examine anyway to learn its kind (a link followed, a kind the folder
    // does not record): size and time are then filled in as a read with every
    // detail fills them, and the entry needs no examination of its own.
    bool examined = false;

    bool isFolder() const { return (attributes & kFolderAttribute) != 0; }
};

// One line of the listing, without any line terminator (a NUL-separated line ends
// in the NUL after its last field). Bytes, not decoded text:
// names are copied as the file system stores them (control bytes escaped, see below).
using ListingLine = std::string;

// Receives the admitted lines of a listing one at a time, in walking order.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // `line` is only valid during the call. May throw; the walk then stops and the
    // exception reaches the caller of ListFolder with every resource released.
    virtual void append(std::string_view line) = 0;
};

// Everything one listing is asked for, taken as one value when the walk starts.
struct ListingRequest {
    std::string folder;  // as typed: relative to the current folder, or absolute
    ShowMode show = kShowFiles;
    bool scanSubFolders = false;
    ListingColumns columns;
    std::string timeSeparator = ":";  // read once at start-up, see ReadLocaleTimeSeparator

    // The switches below default to the window's listing; the command line sets them.
    bool showHidden = false;     // list, and enter, entries whose names start with "."
    int maxDepth = 0;            // with scanSubFolders: 1 = the folder's own entries only,
                                 // 2 = also its sub-folders' entries, ...; 0 = no limit
    bool oneFileSystem = false;  // folders on another device than the start folder are
                                 // listed but not entered
    bool nulSeparated = false;   // each field raw (no escaping) and followed by a NUL,
                                 // instead of TAB-separated escaped text (LineStyle);
                                 // the line given to the sink then ends in its NUL
    bool sortByName = false;     // each folder's entries in name order (NameOrder), and
                                 // its sub-folders walked in that order; else the file
                                 // system's own order
    // An entry that `show` admits gets a line only when its name matches one of
    // these (none: every name). Sub-folders are walked whether they match or not.
    std::vector<NamePattern> namePatterns;
    // Entries whose names match one of these are neither listed nor entered.
    std::vector<NamePattern> excludePatterns;
    bool followLinks = true;  // false: a link is an entry of its own, listed with its
                              // own size and time as a file, never entered (the start
                              // folder is still followed)
};

// Whether an entry of this kind, with this name, gets a line under `mode`.
// "." and ".." never do.
bool IsShown(ShowMode mode, const FolderEntry& entry);

// Writes `text` to `out`, each byte 0x01..0x1F and 0x7F as a backslash and three
// octal digits (TAB as \011, newline as \012), and so each byte of the UTF-8 form
// of the C1 controls U+0080..U+009F (NEL as \302\205) and of U+2028 and U+2029
// (\342\200\250, \342\200\251), which some readers also take as line ends or
// terminal commands, so that one entry is always one line with its columns in place.
// Every other byte, backslashes and invalid UTF-8 included, is copied.
void AppendEscaped(std::string& out, std::string_view text);

// Appends "YYYY-MM-DD HH<sep>NN" to `out`. Years below 1000 are zero-padded to four
// digits, years past 9999 print all their digits, years before 0 get a leading "-".
void AppendDateText(std::string& out, const LocalTime& time, std::string_view timeSeparator);

// How the fields of a line are written.
enum class LineStyle {
    kText,          // escaped fields separated by TAB, no terminator
    kNulSeparated,  // raw fields, each followed by a NUL (the last one too): the NUL
                    // after the last field ends the entry
};

// Appends the listing line of `entry` to `out`.
// `folderFullPath` is the full path of the folder the entry was found in, without a
// trailing "/" (so "" for the root): the entry's full path is folderFullPath + "/" + name.
// Name text: the name, with "/" after it for a folder. Size text: "-" for a folder,
// else the decimal byte count. Then the text of each switched-on column.
// kText: control bytes escaped, fields joined by TAB, nothing after the last one.
// kNulSeparated: bytes as stored, a NUL after every field; the number of fields is
// always one plus the number of columns switched on.
void AppendListingLine(std::string& out, const FolderEntry& entry, std::string_view folderFullPath,
                       const ListingColumns& columns, std::string_view timeSeparator,
                       LineStyle style = LineStyle::kText);

// The same as a pure function returning the line.
ListingLine BuildListingLine(const FolderEntry& entry, std::string_view folderFullPath,
                             const ListingColumns& columns, std::string_view timeSeparator,
                             LineStyle style = LineStyle::kText);

// Days since 1970-01-01 to a proleptic Gregorian date, for every int64 day count
// that fits; where localtime_r gives up, the date column is computed with it.
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

// Converts seconds since the epoch to local time (localtime_r, honouring TZ). Never
// fails: a time that localtime_r cannot convert is given in UTC, computed directly.
LocalTime ToLocalTime(std::int64_t secondsSinceEpoch);

}  // namespace tavrin
