// Today's two record formats: fields one after another with a delimiter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lister/format/RecordFormat.h"

namespace tavrin {

// LineStyle::kText: each field escaped (AppendEscaped), TAB between two fields,
// nothing after the last, so that a record is one line of text.
class TabSeparatedFormat final : public RecordFormat {
  public:
    TabSeparatedFormat(std::vector<Column> columns, std::string timeSeparator);
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText,
                      const FolderEntry& entry) const override;

  private:
    std::vector<Column> columns_;
    std::string timeSeparator_;
    bool fullPath_;
};

// LineStyle::kNulSeparated: each field raw, bytes as stored, followed by a NUL:
// always one field per column, for scripts that split on NUL.
class NulSeparatedFormat final : public RecordFormat {
  public:
    NulSeparatedFormat(std::vector<Column> columns, std::string timeSeparator);
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText,
                      const FolderEntry& entry) const override;

  private:
    std::vector<Column> columns_;
    std::string timeSeparator_;
    bool fullPath_;
};

}  // namespace tavrin
