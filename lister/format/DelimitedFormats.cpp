#include "lister/format/DelimitedFormats.h"

#include <charconv>

#include "lister/format/Escape.h"

namespace tavrin {
namespace {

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
    } else if (column == Column::kItems && !entry.isFolder()) {
        out.push_back('-');
    } else {
        out.push_back('?');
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
        case Column::kPath:
            out.append(folderText);
            text(out, entry.name);
            return;
        default:
            AppendValue(out, column, entry, timeSeparator);
            return;
    }
}

void ReserveRecord(std::string& out, std::string_view folderText, const FolderEntry& entry) {
    // Enough room for the usual record in one go: name, path, size and date.
    out.reserve(out.size() + 2 * entry.name.size() + folderText.size() + 48);
}

// The header line: the columns' names, each followed by `after` but the last,
// which `last` follows.
std::string HeaderLine(const std::vector<Column>& columns, std::string_view after,
                       std::string_view last) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        line.append(ColumnName(columns[i]));
        line.append(i + 1 < columns.size() ? after : last);
    }
    return line;
}

}  // namespace

DelimitedFormat::DelimitedFormat(const ListingRequest& request)
    : columns_(request.columns.empty() ? std::vector<Column>{Column::kName} : request.columns),
      timeSeparator_(request.timeSeparator),
      header_(request.header),
      fullPath_(HasColumn(columns_, Column::kPath)) {}

void DelimitedFormat::appendLateValue(std::string& out, Column, const LateValue& value) const {
    if (!value.known) {
        out.push_back('?');
        return;
    }
    char digits[24];
    auto [last, ec] = std::to_chars(digits, digits + sizeof digits, value.number);
    (void)ec;
    out.append(digits, last);
}

std::string TabSeparatedFormat::documentStart(std::string_view) const {
    return header_ ? HeaderLine(columns_, "\t", "\n") : std::string();
}

void TabSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    AppendEscaped(text, folderFullPath);
    text.push_back('/');
}

void TabSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry, std::vector<LateSlot>*) const {
    ReserveRecord(out, folderText, entry);
    const auto escaped = [](std::string& to, std::string_view raw) { AppendEscaped(to, raw); };
    bool first = true;
    for (const Column column : columns_) {
        if (!first) out.push_back('\t');
        first = false;
        AppendField(out, column, folderText, entry, timeSeparator_, escaped);
    }
}

std::string NulSeparatedFormat::documentStart(std::string_view) const {
    return header_ ? HeaderLine(columns_, std::string_view("\0", 1), std::string_view("\0", 1))
                   : std::string();
}

void NulSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    text.append(folderFullPath);
    text.push_back('/');
}

void NulSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry, std::vector<LateSlot>*) const {
    ReserveRecord(out, folderText, entry);
    const auto raw = [](std::string& to, std::string_view bytes) { to.append(bytes); };
    for (const Column column : columns_) {
        AppendField(out, column, folderText, entry, timeSeparator_, raw);
        out.push_back('\0');
    }
}

}  // namespace tavrin
