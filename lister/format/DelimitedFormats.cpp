#include "lister/format/DelimitedFormats.h"

#include <algorithm>
#include <charconv>

#include "lister/format/Escape.h"

namespace tavrin {
namespace {

bool HasColumn(const std::vector<Column>& columns, Column column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The text of a field whose bytes need no escaping in any format (digits, the date).
void AppendValue(std::string& out, Column column, const FolderEntry& entry,
                 std::string_view timeSeparator) {
    if (column == Column::kSize) {
        if (entry.isFolder()) {
            out.push_back('-');
            return;
        }
        char digits[24];
        auto [last, ec] = std::to_chars(digits, digits + sizeof digits, entry.size);
        (void)ec;
        out.append(digits, last);
    } else if (column == Column::kModified) {
        AppendDateText(out, entry.lastWrite, timeSeparator);
    }
}

// One field's text: names and paths through `text` (escaping or not), the rest as
// values.
template <typename Text>
void AppendField(std::string& out, Column column, std::string_view folderText,
                 const FolderEntry& entry, std::string_view timeSeparator, Text text) {
    switch (column) {
        case Column::kName:
            text(out, entry.name);
            if (entry.isFolder()) out.push_back('/');
            return;
        case Column::kFullPath:
            out.append(folderText);
            text(out, entry.name);
            return;
        case Column::kSize:
        case Column::kModified:
            AppendValue(out, column, entry, timeSeparator);
            return;
    }
}

void ReserveRecord(std::string& out, std::string_view folderText, const FolderEntry& entry) {
    // Enough room for the usual record in one go: name, path, size and date.
    out.reserve(out.size() + 2 * entry.name.size() + folderText.size() + 48);
}

}  // namespace

DelimitedFormat::DelimitedFormat(std::vector<Column> columns, std::string timeSeparator)
    : columns_(std::move(columns)),
      timeSeparator_(std::move(timeSeparator)),
      fullPath_(HasColumn(columns_, Column::kFullPath)) {}

void TabSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    AppendEscaped(text, folderFullPath);
    text.push_back('/');
}

void TabSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry) const {
    ReserveRecord(out, folderText, entry);
    const auto escaped = [](std::string& to, std::string_view raw) { AppendEscaped(to, raw); };
    bool first = true;
    for (const Column column : columns_) {
        if (!first) out.push_back('\t');
        first = false;
        AppendField(out, column, folderText, entry, timeSeparator_, escaped);
    }
}

void NulSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    text.append(folderFullPath);
    text.push_back('/');
}

void NulSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry) const {
    ReserveRecord(out, folderText, entry);
    const auto raw = [](std::string& to, std::string_view bytes) { to.append(bytes); };
    for (const Column column : columns_) {
        AppendField(out, column, folderText, entry, timeSeparator_, raw);
        out.push_back('\0');
    }
}

}  // namespace tavrin
