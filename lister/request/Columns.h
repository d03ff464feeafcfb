// The columns a listing may have, each with a stable name (the command's
// --columns, the header line, JSON keys and the window's settings all use it), and
// the styles and record formats their values are written in. Front ends build one
// ordered list of columns (ListingRequest::columns) and the lister writes each
// record in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One column of a record. The values are fixed: settings may store them, new
// columns only ever come at the end. Where a value cannot be had (an entry that
// cannot be examined, a file system that keeps no birth time) the column shows "?".
enum class Column : std::uint8_t {
    kName,         // "name": the name, "/" after a folder's
    kPath,         // "path": the folder's full path, "/", the name
    kSize,         // "size": bytes (SizeStyle); "-" for a folder
    kModified,     // "modified": the last modification (TimeStyle)
    kCreated,      // "created": the birth time (statx); "?" where none is kept
    kAccessed,     // "accessed": the last access
    kExtension,    // "extension": the text after the last "." of a file's name, not
                   // counting a leading one ("archive.tar.gz": "gz"; ".bashrc", "a.":
                   // ""); "" for folders
    kType,         // "type": file, folder, link, fifo, socket or device (what a
                   // followed link leads to; "link" for one not followed or broken)
    kPermissions,  // "permissions": as ls -l writes them ("-rw-r--r--", "drwxr-x---",
                   // with s S t T for the setuid, setgid and sticky bits)
    kOwner,        // "owner": the user's name, the number where no name is known
    kGroup,        // "group": the group's name, the number where no name is known
    kTarget,       // "target": a link's target as stored (readlink); "" otherwise
    kItems,        // "items": a folder's entries, counted as the listing shows them
                   // with Show "Files and Folders" (hidden ones only with
                   // ListingRequest::showHidden, excluded names not counted, name
                   // patterns not applied); "-" for a file. Known only once the
                   // folder itself is read: see LineSink's waiting lines.
    kTotalItems,   // "total-items": a folder's entries below it, recursively, each
                   // counted as the items column counts a folder's own (a folder met
                   // again through a link, or one not entered, adds its own entry
                   // only); "-" for a file. Known once the folder's whole sub-tree
                   // is walked; a total the walk could not make in full (a folder
                   // below could not be read, the walk was stopped) is partial,
                   // written with a trailing "+" (LateValue::partial).
};

// Every column, in the order of the values above (the order of the help, the
// header of a dialog choosing columns, and of SwitchColumn).
std::span<const Column> AllColumns();
inline constexpr std::size_t kColumnCount = 14;

// The stable name of `column` ("name", "path", "size", ...): lower case ASCII.
std::string_view ColumnName(Column column);
// The column named `name` exactly (case counts); none for an unknown name.
std::optional<Column> ColumnByName(std::string_view name);

// Whether the column's values are numbers: written right-aligned in a table (HTML,
// the window), as JSON numbers with the bytes style. Size and items.
bool IsNumericColumn(Column column);
// Whether the column is a time, written in the request's TimeStyle.
bool IsTimeColumn(Column column);
// Whether the column's value of a folder's line is known only once that folder is
// read (items), or its sub-tree walked (total-items): such a line waits (see
// LineSink). The size column of a folder is late too with
// ListingRequest::folderSizes (see IsLateColumnOf).
bool IsLateColumn(Column column);
// IsLateColumn, and the size column where folders' sizes are their totals
// (`folderSizes`, ListingRequest::folderSizes).
bool IsLateColumnOf(Column column, bool folderSizes);

// Today's three switches of the window and the command (full path, size, date).
struct ListingColumns {
    bool fullPath = false;
    bool size = false;
    bool date = false;
};

// The columns of today's switches: the name, then those switched on in the fixed
// order path, size, modified.
std::vector<Column> ColumnsOf(const ListingColumns& switches);

// Whether `columns` holds `column`.
bool HasColumn(const std::vector<Column>& columns, Column column);

// Switches `column` in `columns` on or off. Switched on, it goes before the first
// column present that comes after it in AllColumns' order (at the end when there is
// none), so that check boxes switched in any order give today's order; a column
// present already stays where it is.
void SwitchColumn(std::vector<Column>& columns, Column column, bool on);

// How time columns are written.
struct TimeStyle {
    enum class Kind : std::uint8_t {
        kDefault,  // "default": YYYY-MM-DD HH<sep>MM, <sep> the locale's time separator
                   // (ListingRequest::timeSeparator)
        kLongIso,  // "long-iso": YYYY-MM-DD HH:MM, always ":"
        kFullIso,  // "full-iso": 2012-05-04 09:07:33.000000000 +0200 (as ls
                   // --time-style=full-iso)
        kIso8601,  // "iso8601": 2012-05-04T09:07:33+02:00
        kFormat,   // "+FORMAT": strftime's FORMAT (and %N for the nanoseconds, as
                   // date(1)), in the locale's language (LC_TIME)
    };
    Kind kind = Kind::kDefault;
    std::string format;  // kFormat: the strftime format, without the "+"
    friend bool operator==(const TimeStyle&, const TimeStyle&) = default;
};

// The style `text` names: one of the names above, or "+" and a format (any text,
// an empty one too); none for anything else.
std::optional<TimeStyle> TimeStyleByName(std::string_view text);
// The name of `style` as TimeStyleByName takes it ("+" and the format for kFormat).
std::string TimeStyleName(const TimeStyle& style);
// The names of the fixed styles, in the order above, for messages and choices.
std::span<const std::string_view> TimeStyleNames();

// How the size column is written.
enum class SizeStyle : std::uint8_t {
    kBytes,          // "bytes": the exact number of bytes (the default)
    kHumanReadable,  // "human-readable": powers of 1024, as ls -h writes them (1.5K, 23M)
    kSi,             // "si": powers of 1000, as ls --si writes them (1.6k, 24M)
};
std::string_view SizeStyleName(SizeStyle style);
std::optional<SizeStyle> SizeStyleByName(std::string_view name);

// The form of the records (see lister/format/RecordFormat.h).
enum class OutputFormat : std::uint8_t {
    kTsv,   // "tsv": fields separated by TAB, control bytes escaped (today's); with
            // ListingRequest::nulSeparated each field raw and followed by a NUL
    kCsv,   // "csv": RFC 4180: commas, CR LF, quotes only where needed, UTF-8
    kJson,  // "json": JSON Lines, one object per entry, keys the column names
    kHtml,  // "html": one self-contained UTF-8 document with a table
};
std::string_view OutputFormatName(OutputFormat format);
std::optional<OutputFormat> OutputFormatByName(std::string_view name);
// The names of every format, in the order above.
std::span<const std::string_view> OutputFormatNames();

}  // namespace tavrin
