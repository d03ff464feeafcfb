// The listing line of each entry of a walk, with the work that is the same for
// every entry of a folder (escaping the folder's path) done once per folder.
#pragma once

#include <string>
#include <string_view>

#include "lister/Listing.h"

namespace tavrin {

class LineBuilder {
  public:
    LineBuilder(const ListingColumns& columns, std::string timeSeparator, LineStyle style);

    // The full path of the folder whose entries come next, as AppendListingLine's
    // `folderFullPath`.
    void setFolder(std::string_view folderFullPath);

    // Appends the listing line of `entry` in that folder (see AppendListingLine,
    // which is this builder for one entry).
    void append(std::string& out, const FolderEntry& entry) const;

    // Bytes the folder's path takes in each line (0 without the full-path column).
    std::size_t folderPrefixSize() const { return folderPrefix_.size(); }

  private:
    ListingColumns columns_;
    std::string timeSeparator_;
    LineStyle style_;
    std::string folderPrefix_;  // the folder's path as written in a line, then "/"
};

}  // namespace tavrin
