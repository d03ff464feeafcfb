// The TSV formats: fields one after another with a delimiter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lister/format/ColumnFormat.h"

namespace tavrin {

// LineStyle::kText: each field escaped (AppendEscaped), TAB between two fields,
// nothing after the last, so that a record is one line of text.
class TabSeparatedFormat final : public ColumnFormat {
  public:
    explicit TabSeparatedFormat(const ListingRequest& request) : ColumnFormat(request) {}
    std::string documentStart(std::string_view title) const override;
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;
};

// LineStyle::kNulSeparated: each field raw, bytes as stored, followed by a NUL:
// always one field per column, for scripts that split on NUL. The header, when
// asked for, is one more record of the columns' names.
class NulSeparatedFormat final : public ColumnFormat {
  public:
    explicit NulSeparatedFormat(const ListingRequest& request) : ColumnFormat(request) {}
    std::string documentStart(std::string_view title) const override;
    std::string_view lineEnd() const override { return {}; }
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;
};

}  // namespace tavrin
