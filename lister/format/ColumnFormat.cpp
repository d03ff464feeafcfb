#include "lister/format/ColumnFormat.h"

namespace tavrin {

ColumnFormat::ColumnFormat(const ListingRequest& request)
    : columns_(request.columns.empty() ? std::vector<Column>{Column::kName} : request.columns),
      values_(request),
      header_(request.header),
      fullPath_(HasColumn(columns_, Column::kPath)) {}

std::string ColumnFormat::namesJoined(std::string_view between) const {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) line.append(between);
        line.append(ColumnName(columns_[i]));
    }
    return line;
}

}  // namespace tavrin
