// The seam where the form of a listing's records is decided: one RecordFormat per
// form (today the TAB-separated text and the NUL-separated fields), chosen once per
// listing and shared by every thread that makes records. A new form is one more
// implementation here and one more LineStyle; the walk never looks inside a record.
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

// Which RecordFormat writes the records of a listing.
enum class LineStyle {
    kText,          // escaped fields separated by TAB, no terminator
    kNulSeparated,  // raw fields, each followed by a NUL (the last one too): the NUL
                    // after the last field ends the entry
};

// The fields of a record, in the order they are written.
enum class Column : std::uint8_t {
    kName,      // the name, "/" after a folder's
    kFullPath,  // the folder's full path, "/", the name
    kSize,      // bytes in decimal; "-" for a folder
    kModified,  // the local last-write time, as AppendDateText writes it
};

// The columns of a record: always the name first, then those switched on in
// `columns`, in the fixed order full path, size, date.
std::vector<Column> ColumnsOf(const ListingColumns& columns);

// Writes one record per entry; const and free of state of its own once made, so
// that the writer and every read-ahead worker share one. What a record has in
// common with the other records of its folder (its path, escaped) is made once per
// folder (makeFolderText) and kept by the caller (see LineBuilder).
class RecordFormat {
  public:
    virtual ~RecordFormat() = default;

    // The lines a document opens and closes with (a header line naming the
    // columns, the head and foot of a table): none for today's formats. A document
    // is what a front end writes as one whole (the command: all its FOLDERs; the
    // window: one listing), so the front end gives these to its sink, as lines,
    // before the first record and after the last; the walk itself never does.
    virtual std::vector<std::string> openingLines() const { return {}; }
    virtual std::vector<std::string> closingLines() const { return {}; }

    // Makes into `text` (replacing what it held) what every record of the entries
    // of the folder at `folderFullPath` shares: the full path without a trailing
    // "/" ("" for the root).
    virtual void makeFolderText(std::string_view folderFullPath, std::string& text) const = 0;

    // Appends the record of `entry`, found in the folder whose makeFolderText gave
    // `folderText`, to `out`: no line terminator (the sink adds one where the form
    // has it). Never fails but for std::bad_alloc.
    virtual void appendRecord(std::string& out, std::string_view folderText,
                              const FolderEntry& entry) const = 0;
};

// The format of `style` with these columns and this time separator (the text
// between hour and minute).
std::shared_ptr<const RecordFormat> MakeRecordFormat(const ListingColumns& columns,
                                                     std::string timeSeparator, LineStyle style);

// The format `request` asks for: the one place a request's switches choose it.
std::shared_ptr<const RecordFormat> RecordFormatFor(const ListingRequest& request);

}  // namespace tavrin
