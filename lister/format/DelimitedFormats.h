// The TSV formats: fields one after another with a delimiter.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lister/format/RecordFormat.h"

namespace tavrin {

// What both share: the columns, the time separator, and whether the full path is
// among the columns (then each folder's text is its path and "/").
class DelimitedFormat : public RecordFormat {
  public:
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;

  protected:
    explicit DelimitedFormat(const ListingRequest& request);

    std::vector<Column> columns_;
    std::string timeSeparator_;
    bool header_;
    bool fullPath_;
};

// LineStyle::kText: each field escaped (AppendEscaped), TAB between two fields,
// nothing after the last, so that a record is one line of text.
class TabSeparatedFormat final : public DelimitedFormat {
  public:
    explicit TabSeparatedFormat(const ListingRequest& request) : DelimitedFormat(request) {}
    std::string documentStart(std::string_view title) const override;
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
};

// LineStyle::kNulSeparated: each field raw, bytes as stored, followed by a NUL:
// always one field per column, for scripts that split on NUL.
class NulSeparatedFormat final : public DelimitedFormat {
  public:
    explicit NulSeparatedFormat(const ListingRequest& request) : DelimitedFormat(request) {}
    std::string documentStart(std::string_view title) const override;
    std::string_view lineEnd() const override { return {}; }
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
};

}  // namespace tavrin
