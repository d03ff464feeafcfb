#include "lister/format/RecordFormat.h"

#include "lister/format/DelimitedFormats.h"
#include "lister/format/DocumentFormats.h"

namespace tavrin {

std::string RecordFormat::documentStart(std::string_view) const { return {}; }

std::string RecordFormat::documentEnd() const { return {}; }

std::string_view RecordFormat::lineEnd() const { return "\n"; }

std::shared_ptr<const RecordFormat> RecordFormatFor(const ListingRequest& request) {
    switch (request.format) {
        case OutputFormat::kCsv:
            return std::make_shared<CsvFormat>(request);
        case OutputFormat::kJson:
            return std::make_shared<JsonFormat>(request);
        case OutputFormat::kHtml:
            return std::make_shared<HtmlFormat>(request);
        case OutputFormat::kTsv:
            break;
    }
    if (request.nulSeparated) return std::make_shared<NulSeparatedFormat>(request);
    return std::make_shared<TabSeparatedFormat>(request);
}

std::shared_ptr<const RecordFormat> MakeRecordFormat(const ListingColumns& columns,
                                                     std::string timeSeparator, LineStyle style) {
    ListingRequest request;
    request.columns = ColumnsOf(columns);
    request.timeSeparator = std::move(timeSeparator);
    request.nulSeparated = style == LineStyle::kNulSeparated;
    return RecordFormatFor(request);
}

}  // namespace tavrin
