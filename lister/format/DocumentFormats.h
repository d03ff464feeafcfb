// The record formats besides TSV: CSV, JSON Lines and an HTML table. Each writes
// every column ColumnFormat gives, in its order, through an encoding of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lister/format/ColumnFormat.h"

namespace tavrin {

// RFC 4180: fields separated by ",", records ended by CR LF, a field quoted only
// where it holds a comma, a quote or a control byte (its quotes doubled), bytes as
// stored (UTF-8 where the names are). The name of a folder ends in "/", as in TSV.
// documentStart: the byte order mark (ListingRequest::byteOrderMark) and the header
// line (ListingRequest::header). With ListingRequest::csvSafe a field of text from
// the file system or the user database (name, path, extension, target, owner,
// group) that starts with =, +, -, @, TAB or CR gets a "'" before it.
class CsvFormat final : public ColumnFormat {
  public:
    explicit CsvFormat(const ListingRequest& request);
    std::string documentStart(std::string_view title) const override;
    std::string_view lineEnd() const override { return "\r\n"; }
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;

  private:
    bool byteOrderMark_;
    bool safe_;
};

// JSON Lines: one object per record, its keys the column names in the columns'
// order. The name is the entry's own, without a folder's "/" (the type column
// tells folders). Text is escaped as AppendJsonText does: bytes that are not UTF-8
// as \udcXX, so that Python's os.fsencode gives them back. Sizes in bytes and
// counts are numbers, the readable sizes and times strings; a value that cannot
// be had ("?") and one an entry of its kind has none of ("-": a folder's size, a
// file's items) are null. No header line.
class JsonFormat final : public ColumnFormat {
  public:
    explicit JsonFormat(const ListingRequest& request) : ColumnFormat(request) {}
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;
};

// One self-contained UTF-8 HTML document (no external resources) with a table: the
// head row names the columns, each record is a row, numbers are right-aligned.
// Text is escaped as AppendHtmlText does (bytes that are not UTF-8 as U+FFFD, as
// the window shows them). documentStart writes the head of the document, titled by
// the folders listed, and of the table; documentEnd their ends.
class HtmlFormat final : public ColumnFormat {
  public:
    explicit HtmlFormat(const ListingRequest& request) : ColumnFormat(request) {}
    std::string documentStart(std::string_view title) const override;
    std::string documentEnd() const override;
    void makeFolderText(std::string_view folderFullPath, std::string& text) const override;
    void appendRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late) const override;
    void appendLateValue(std::string& out, Column column, const LateValue& value) const override;
};

}  // namespace tavrin
