// One listing line made on its own, outside a walk (tests, fuzzers, callers that
// format a single entry).
#pragma once

#include <string>
#include <string_view>

#include "lister/format/RecordFormat.h"

namespace tavrin {

// One line of the listing, without any line terminator (a NUL-separated line ends
// in the NUL after its last field). Bytes, not decoded text:
// names are copied as the file system stores them (control bytes escaped, see
// AppendEscaped).
using ListingLine = std::string;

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

}  // namespace tavrin
