// The listing as an HTML table, for the clipboard: a paste into a mail, a word
// processor or a spreadsheet gives a real table. Cells of text (names, paths) are
// marked as text for spreadsheets, so that "007" keeps its zeros and "=1+1" stays
// a name rather than a formula: LibreOffice honours its own sdnum attribute with
// the text format "@" on each cell, Excel the mso-number-format "\@" of the cell's
// class. Numbers are aligned right and left to the spreadsheet to read.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "window/model/LineStore.h"

namespace tavrin {

// What a column's cells hold, for the table's marks.
enum class CellKind : std::uint8_t {
    kText,    // marked as text (a name, a path); also every column beyond those given
    kNumber,  // aligned right, left to the reader (a size)
    kPlain,   // neither (a date, which a spreadsheet may read as one)
};

// One HTML document holding a table with a row for each line of `lines` and a
// cell for each of its TAB-separated fields, whose kinds `columns` gives in order.
// Cell text as the window shows it (bytes that are not UTF-8 as U+FFFD), with &, <,
// > and " escaped. Made in one allocation. Throws std::bad_alloc.
QByteArray ListingHtmlTable(const LineStore& lines, const std::vector<CellKind>& columns);

}  // namespace tavrin
