#include "lister/format/RecordFormat.h"

#include "lister/format/DelimitedFormats.h"

namespace tavrin {

std::vector<Column> ColumnsOf(const ListingColumns& columns) {
    std::vector<Column> all{Column::kName};
    if (columns.fullPath) all.push_back(Column::kFullPath);
    if (columns.size) all.push_back(Column::kSize);
    if (columns.date) all.push_back(Column::kModified);
    return all;
}

std::shared_ptr<const RecordFormat> MakeRecordFormat(const ListingColumns& columns,
                                                     std::string timeSeparator, LineStyle style) {
    if (style == LineStyle::kNulSeparated) {
        return std::make_shared<NulSeparatedFormat>(ColumnsOf(columns), std::move(timeSeparator));
    }
    return std::make_shared<TabSeparatedFormat>(ColumnsOf(columns), std::move(timeSeparator));
}

std::shared_ptr<const RecordFormat> RecordFormatFor(const ListingRequest& request) {
    return MakeRecordFormat(request.columns, request.timeSeparator,
                            request.nulSeparated ? LineStyle::kNulSeparated : LineStyle::kText);
}

}  // namespace tavrin
