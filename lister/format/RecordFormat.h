// The seam where the form of a listing's records is decided: one RecordFormat per
// form (OutputFormat: TSV, or its NUL-separated fields, CSV, JSON Lines, HTML),
// chosen once per listing and shared by every thread that makes records. A new form
// is one more implementation and one more OutputFormat; the walk never looks inside
// a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lister/fs/FolderEntry.h"
#include "lister/request/ListingRequest.h"

namespace tavrin {

// Which of the TSV forms a record takes (OutputFormat::kTsv).
enum class LineStyle {
    kText,          // escaped fields separated by TAB, no terminator
    kNulSeparated,  // raw fields, each followed by a NUL (the last one too): the NUL
                    // after the last field ends the entry
};

// A value of a record known only after the record was made (IsLateColumn).
struct LateValue {
    std::int64_t number = 0;
    bool known = false;  // false: it could not be had, written as unknown ("?", null)
    // A total that misses part of its sub-tree (a folder below could not be read,
    // the walk was stopped): `number` is what was counted, written with a trailing
    // "+" ("123456+"); JSON writes the number and a key of its own after it, the
    // column's name and "_partial", true ("size": 123456, "size_partial": true).
    bool partial = false;
};

// Where a late value goes in a waiting record: the placeholder the record holds
// there (kPendingText), `length` bytes at `offset` of the record.
struct LateSlot {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Column column = Column::kItems;
};

// Writes one record per entry; const and free of state of its own once made (but
// for caches behind their own locks), so that the writer and every read-ahead
// worker share one. What a record has in common with the other records of its
// folder (its path, escaped) is made once per folder (makeFolderText) and kept by
// the caller (see LineBuilder).
class RecordFormat {
  public:
    virtual ~RecordFormat() = default;

    // A document is what a front end writes as one whole (the command: all its
    // FOLDERs; the window: one listing saved or copied), so the front end writes
    // these around the records; the walk itself never does.
    // The bytes before the first record: the UTF-8 byte order mark (CSV with
    // ListingRequest::byteOrderMark), the header line naming the columns with its
    // line end (TSV and CSV with ListingRequest::header), or the head of an HTML
    // document and its table, titled `title` (the folder or folders listed). Empty
    // for none.
    virtual std::string documentStart(std::string_view title) const;
    // The bytes after the last record: the foot of an HTML document; else empty.
    virtual std::string documentEnd() const;
    // What follows each record, the header line's too: "\n"; "\r\n" for CSV; ""
    // for NUL-separated fields (the NUL after the last field ends the record).
    virtual std::string_view lineEnd() const;

    // Makes into `text` (replacing what it held) what every record of the entries
    // of the folder at `folderFullPath` shares: the full path without a trailing
    // "/" ("" for the root).
    virtual void makeFolderText(std::string_view folderFullPath, std::string& text) const = 0;

    // Appends the record of `entry`, found in the folder whose makeFolderText gave
    // `folderText`, to `out`: no line terminator (see lineEnd). A value that cannot
    // be had (FolderEntry::missing) is written as unknown: "?" (null in JSON). The
    // late columns (IsLateColumn) of a folder: with `late`, each value is written as
    // kPendingText and its place (offsets from where the record starts in `out`)
    // appended to `*late`, to be filled in with appendLateValue; without it, as
    // unknown. Never fails but for std::bad_alloc.
    virtual void appendRecord(std::string& out, std::string_view folderText,
                              const FolderEntry& entry,
                              std::vector<LateSlot>* late = nullptr) const = 0;

    // Appends the text that `value` of the late column `column` takes in a record.
    virtual void appendLateValue(std::string& out, Column column, const LateValue& value) const = 0;
};

// The format `request` asks for: its format, columns, styles and switches (the one
// place a request's switches choose it).
std::shared_ptr<const RecordFormat> RecordFormatFor(const ListingRequest& request);

// A TSV format of today's three switches, with this time separator (the text
// between hour and minute), in `style` (tests and single lines).
std::shared_ptr<const RecordFormat> MakeRecordFormat(const ListingColumns& columns,
                                                     std::string timeSeparator, LineStyle style);

}  // namespace tavrin
