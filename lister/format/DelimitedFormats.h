// Today's two record formats: fields one after another with a delimiter.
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
  protected:
    DelimitedFormat(std::vector<Column> columns, std::string timeSeparator);

    std::vector<Column> columns_;
    std::string timeSeparator_;
    bool fullPath_;
};

// LineStyle::kText: each field escaped (AppendEscaped), TAB between two fields,
// nothing after the last, so that a record is one line of text.
class TabSeparatedFormat final : public DelimitedFormat {
  public:
    TabSeparatedFormat(std::vector<Column> columns, std::string timeSeparator)
        : DelimitedFormat(std::move(columns), std::move(timeSeparator)) {}
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText,
                      const FolderEntry& entry) const override;
};

// LineStyle::kNulSeparated: each field raw, bytes as stored, followed by a NUL:
// always one field per column, for scripts that split on NUL.
class NulSeparatedFormat final : public DelimitedFormat {
  public:
    NulSeparatedFormat(std::vector<Column> columns, std::string timeSeparator)
        : DelimitedFormat(std::move(columns), std::move(timeSeparator)) {}
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText,
                      const FolderEntry& entry) const override;
};

}  // namespace tavrin
