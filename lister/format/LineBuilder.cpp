#include "lister/format/LineBuilder.h"

#include <utility>

namespace tavrin {

LineBuilder::LineBuilder(std::shared_ptr<const RecordFormat> format) : format_(std::move(format)) {}

LineBuilder::LineBuilder(const ListingColumns& columns, std::string timeSeparator, LineStyle style)
    : LineBuilder(MakeRecordFormat(columns, std::move(timeSeparator), style)) {}

void LineBuilder::setFolder(std::string_view folderFullPath) {
    format_->makeFolderText(folderFullPath, folderText_);
}

}  // namespace tavrin
