// What one listing is asked for: which entries, which columns, which switches.
#pragma once

#include <string>
#include <vector>

#include "lister/fs/FolderEntry.h"
#include "lister/names/NameMatch.h"
#include "lister/request/Columns.h"
#include "lister/request/EntryFilter.h"
#include "lister/request/SortOrder.h"

namespace tavrin {

// The selected index of the "Show:" drop-down: which entries get a line.
// 0 files, 1 folders, 2 both; any other value (in practice -1, nothing selected)
// shows no entry at all, although the walk itself still runs.
using ShowMode = int;
inline constexpr ShowMode kShowFiles = 0;
inline constexpr ShowMode kShowFolders = 1;
inline constexpr ShowMode kShowFilesAndFolders = 2;
inline constexpr ShowMode kShowNothing = -1;

// Everything one listing is asked for, taken as one value when the walk starts.
struct ListingRequest {
    std::string folder;  // as typed: relative to the current folder, or absolute
    ShowMode show = kShowFiles;
    bool scanSubFolders = false;
    // The columns of each record, in this order (see Column; ColumnsOf gives those of
    // today's three switches). Empty is the name alone, as {Column::kName}.
    std::vector<Column> columns{Column::kName};
    std::string timeSeparator = ":";  // read once at start-up, see ReadLocaleTimeSeparator

    // How values and records are written; the defaults are today's text.
    TimeStyle timeStyle;                      // every time column
    SizeStyle sizeStyle = SizeStyle::kBytes;  // the size column
    std::string decimalPoint = ".";           // of SizeStyle::kHumanReadable and kSi, as
                                              // the locale's LC_NUMERIC has it (ls does)
    OutputFormat format = OutputFormat::kTsv;
    // A first line naming the columns by their names (ColumnName): TSV and CSV only
    // when asked; HTML always has its header row, JSON never one. Written by the
    // format's documentStart (see RecordFormat).
    bool header = false;
    bool byteOrderMark = false;  // CSV: the UTF-8 byte order mark first (for Excel)
    bool csvSafe = false;        // CSV: a "'" before a field of text from the file
                                 // system (name, path, extension, target, owner,
                                 // group) that starts with =, +, -, @, TAB or CR, so
                                 // that a spreadsheet takes no formula from it

    // The switches below default to the window's listing; the command line sets them.
    bool showHidden = false;     // list, and enter, entries whose names start with "."
    int maxDepth = 0;            // with scanSubFolders: 1 = the folder's own entries only,
                                 // 2 = also its sub-folders' entries, ...; 0 = no limit
    bool oneFileSystem = false;  // folders on another device than the start folder are
                                 // listed but not entered
    bool nulSeparated = false;   // with OutputFormat::kTsv: each field raw (no escaping)
                                 // and followed by a NUL, instead of TAB-separated
                                 // escaped text (LineStyle); the line given to the sink
                                 // then ends in its NUL. Other formats ignore it.
    // Each folder's entries in this order, its sub-folders walked in it (see
    // SortOrder); the default is the file system's own order.
    SortOrder sort;
    // An entry that `show` admits gets a line only when its name matches one of
    // these (none: every name). Sub-folders are walked whether they match or not.
    std::vector<NamePattern> namePatterns;
    // An entry gets a line only when this admits it too (its kind, extension, size
    // and time); like the name patterns it never changes what is walked.
    EntryFilter filter;
    // Entries whose names match one of these are neither listed nor entered.
    std::vector<NamePattern> excludePatterns;
    // A folder's size column is the total of the bytes below it (late: see
    // LineSink): the sizes of the entries that are not folders (as the size column
    // gives them: a link not followed by its own size), recursively, under this
    // request's rules (hidden ones only with showHidden, excluded names neither
    // counted nor entered, links followed as followLinks says), each file once even
    // where it is met again through a hard link or a link (by device and inode). A
    // folder the walk does not enter (on another file system with oneFileSystem,
    // met again through a link) has an unknown size; a total not made in full is
    // partial (LateValue::partial). Where folders are shown, the sub-trees are
    // walked for it also where they are not listed (scanSubFolders false, below
    // maxDepth); a listing of files alone walks no deeper for it. A size order still
    // puts folders by name (their totals come after their places are fixed).
    bool folderSizes = false;
    bool followLinks = true;  // false: a link is an entry of its own, listed with its
                              // own size and time as a file, never entered (the start
                              // folder is still followed)
};

// Whether an entry of this kind, with this name, gets a line under `mode`.
// "." and ".." never do.
bool IsShown(ShowMode mode, const FolderEntry& entry);

}  // namespace tavrin
