#include "lister/format/ListingLine.h"

#include "lister/format/LineBuilder.h"

namespace tavrin {

void AppendListingLine(std::string& out, const FolderEntry& entry, std::string_view folderFullPath,
                       const ListingColumns& columns, std::string_view timeSeparator,
                       LineStyle style) {
    // One line format: the walk's own builder, for one entry.
    LineBuilder builder(columns, std::string(timeSeparator), style);
    builder.setFolder(folderFullPath);
    builder.append(out, entry);
}

ListingLine BuildListingLine(const FolderEntry& entry, std::string_view folderFullPath,
                             const ListingColumns& columns, std::string_view timeSeparator,
                             LineStyle style) {
    ListingLine line;
    AppendListingLine(line, entry, folderFullPath, columns, timeSeparator, style);
    return line;
}

}  // namespace tavrin
