/*
 * Sets up what the record formats share from the listing request, and writes the two pieces of
 * text that take no field encoding: a late value and the joined column names.
 */
#include "lister/format/ColumnFormat.h"

#include <charconv>

namespace tavrin {

// With no columns asked for, the name alone is listed. fullPath_ is worked out from columns_, so
// columns_ must stay declared before it.
ColumnFormat::ColumnFormat(const ListingRequest& request)
    : columns_(request.columns.empty() ? std::vector<Column>{Column::kName} : request.columns),
      values_(request),
      header_(request.header),
      fullPath_(HasColumn(columns_, Column::kPath)),
      folderSizes_(request.folderSizes) {}

void ColumnFormat::appendLateText(std::string& out, Column column, const LateValue& value) const {
    if (!value.known) {
        out.push_back('?');
        return;
    }
    if (column == Column::kSize) {
        values_.appendSize(out, value.number);
    } else {
        char digits[24];
        const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, value.number);
        (void)ec;
        out.append(digits, last);
    }
    if (value.partial) out.push_back('+');
}

std::string ColumnFormat::namesJoined(std::string_view between) const {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) line.append(between);
        line.append(ColumnName(columns_[i]));
    }
    return line;
}

}  // namespace tavrin
