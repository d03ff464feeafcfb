// Each column of a listing as the window names it (its header, the Columns dialog,
// the header line of Copy and Save, a printed page's header, an HTML table's).
#pragma once

#include <QString>

#include "lister/request/Columns.h"

namespace tavrin {

// The source text of `column`'s name (context "ListingColumns").
const char* ColumnCaption(Column column);
// The name of `column` in the user's language.
QString ColumnTitle(Column column);

}  // namespace tavrin
