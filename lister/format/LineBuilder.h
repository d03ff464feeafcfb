// The records of a walk, with the work that is the same for every entry of a
// folder (escaping the folder's path) done once per folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lister/format/RecordFormat.h"

namespace tavrin {

// A record format together with the text of the folder whose entries come next.
// Cheap to copy (the format is shared); one per folder being made into records,
// whose append() any number of threads may call at once.
class LineBuilder {
  public:
    explicit LineBuilder(std::shared_ptr<const RecordFormat> format);
    // The format MakeRecordFormat gives for these.
    LineBuilder(const ListingColumns& columns, std::string timeSeparator, LineStyle style);

    // The full path of the folder whose entries come next, as AppendListingLine's
    // `folderFullPath`.
    void setFolder(std::string_view folderFullPath);

    // Appends the record of `entry` in that folder (see AppendListingLine, which is
    // this builder for one entry).
    // With `late`, a late column of a folder waits (see RecordFormat::appendRecord).
    void append(std::string& out, const FolderEntry& entry,
                std::vector<LateSlot>* late = nullptr) const {
        format_->appendRecord(out, folderText_, entry, late);
    }

    // Bytes the folder's text takes in each record (0 without the full-path column).
    std::size_t folderPrefixSize() const { return folderText_.size(); }

  private:
    std::shared_ptr<const RecordFormat> format_;
    std::string folderText_;
};

}  // namespace tavrin
