/*
 * Writes directory entries as CSV lines, JSON objects or HTML table rows. Each format gives
 * appendFields an encoding made anew for the record, whose start() and end() bracket a field and
 * decide on its separator, quotes or tags. The folder part of a path is prepared beforehand by
 * makeFolderText and must go to appendRecord of the same format, since CSV puts a flag byte before
 * it that CsvEncoding::path takes off. HTML also needs documentStart before the records and
 * documentEnd after them, as the table is opened in one and closed in the other.
 */
#include "lister/format/DocumentFormats.h"

#include "lister/format/DelimitedFormats.h"
#include "lister/format/TextEscapes.h"

namespace tavrin {
namespace {

// The columns whose text comes from the file system or the user database, which
// --csv-safe keeps from being taken as formulas.
bool foreignText(Column column) {
    return column == Column::kName || column == Column::kPath || column == Column::kExtension ||
           column == Column::kTarget || column == Column::kOwner || column == Column::kGroup;
}

bool startsFormula(std::string_view field) {
    // front() must not be called on an empty view.
    if (field.empty()) return false;
    const char c = field.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// CSV: each field written raw, then quoted (and guarded) where it must be once it
// is whole. The folder's text starts with a byte telling whether it needs quotes,
// so that each path looks only at its name.
struct CsvEncoding {
    bool safe;
    // Offsets rather than pointers, since `out` may move in memory while the field grows. Mutable
    // because start() and path() are const but set them for each field.
    mutable std::size_t fieldStart = 0;
    mutable std::size_t checkFrom = 0;  // the bytes before it need no quotes
    mutable bool quote = false;         // known to need quotes
    mutable bool digits = false;        // a number: never quoted

    void open(std::string&) const {}
    void close(std::string&) const {}
    void start(std::string& out, std::size_t index, Column, ValueKind kind) const {
        if (index > 0) out.push_back(',');
        // Everything is set again for each field; otherwise the quote flag of a path would carry
        // over to the column after it.
        fieldStart = checkFrom = out.size();
        quote = false;
        digits = kind == ValueKind::kNumber;
    }
    void end(std::string& out, Column column) const {
        // Digits hold no comma or quote. Words are not exempt: a scaled size with a decimal comma,
        // such as 1,5K, has to be quoted.
        if (digits) return;
        const std::string_view field = std::string_view(out).substr(fieldStart);
        const bool guard = safe && foreignText(column) && startsFormula(field);
        // The usual way out: the field already stands in `out` as it should, and nothing is
        // copied. For a path only the name is scanned, because path() moved checkFrom past the
        // folder text and left that part's answer in `quote`.
        if (!guard && !quote && !CsvNeedsQuotes(std::string_view(out).substr(checkFrom))) return;
        // `field` is a view into `out`, so its bytes are copied before `out` is cut back.
        std::string raw(field);
        out.resize(fieldStart);
        if (guard) raw.insert(0, 1, '\'');
        // The whole field is tested, as a guard alone calls for no quotes: with `safe` set, a name
        // =1+2 becomes '=1+2, while =a,b becomes "'=a,b".
        if (CsvNeedsQuotes(raw)) {
            AppendCsvQuoted(out, raw);
        } else {
            out.append(raw);
        }
    }
    void name(std::string& out, const FolderEntry& entry) const {
        out.append(entry.name);
        if (entry.isFolder()) out.push_back('/');
    }
    void path(std::string& out, std::string_view folderText, const FolderEntry& entry) const {
        // The folder text is empty when paths are written without their folder. It then has no
        // flag byte, and substr(1) would throw.
        if (!folderText.empty()) {
            quote = folderText.front() != '\0';
            out.append(folderText.substr(1));
        }
        checkFrom = out.size();
        out.append(entry.name);
    }
    void text(std::string& out, Column, std::string_view raw) const { out.append(raw); }
    template <typename Write>
    void word(std::string& out, ValueKind, Write write) const {
        write(out);
    }
    void none(std::string& out) const { out.push_back('-'); }
    void unknown(std::string& out) const { out.push_back('?'); }
};

struct JsonEncoding {
    mutable bool quoted = false;

    void open(std::string& out) const { out.push_back('{'); }
    void close(std::string& out) const { out.push_back('}'); }
    void start(std::string& out, std::size_t index, Column column, ValueKind kind) const {
        if (index > 0) out.push_back(',');
        out.push_back('"');
        out.append(ColumnName(column));
        out.append("\":");
        // Numbers and null must stand bare in JSON. end() goes by the same flag, so a quote opened
        // here is closed there.
        quoted = kind == ValueKind::kText || kind == ValueKind::kWord;
        if (quoted) out.push_back('"');
    }
    void end(std::string& out, Column) const {
        if (quoted) out.push_back('"');
    }
    void name(std::string& out, const FolderEntry& entry) const { AppendJsonText(out, entry.name); }
    void path(std::string& out, std::string_view folderText, const FolderEntry& entry) const {
        out.append(folderText);
        AppendJsonText(out, entry.name);
    }
    void text(std::string& out, Column, std::string_view raw) const { AppendJsonText(out, raw); }
    template <typename Write>
    void word(std::string& out, ValueKind, Write write) const {
        write(out);  // ASCII that needs no escape, or digits
    }
    void none(std::string& out) const { out.append("null"); }
    void unknown(std::string& out) const { out.append("null"); }
};

struct HtmlEncoding {
    void open(std::string& out) const { out.append("<tr>"); }
    void close(std::string& out) const { out.append("</tr>"); }
    void start(std::string& out, std::size_t, Column column, ValueKind) const {
        // The class "n" is what the td.n rule in documentStart aligns to the right.
        out.append(IsNumericColumn(column) ? "<td class=\"n\">" : "<td>");
    }
    void end(std::string& out, Column) const { out.append("</td>"); }
    void name(std::string& out, const FolderEntry& entry) const {
        AppendHtmlText(out, entry.name);
        if (entry.isFolder()) out.push_back('/');
    }
    void path(std::string& out, std::string_view folderText, const FolderEntry& entry) const {
        out.append(folderText);
        AppendHtmlText(out, entry.name);
    }
    void text(std::string& out, Column, std::string_view raw) const { AppendHtmlText(out, raw); }
    template <typename Write>
    void word(std::string& out, ValueKind, Write write) const {
        write(out);
    }
    void none(std::string& out) const { out.push_back('-'); }
    void unknown(std::string& out) const { out.push_back('?'); }
};

void reserveRecord(std::string& out, std::string_view folderText, const FolderEntry& entry,
                   std::size_t columns) {
    // An estimate that grows with the columns: a 10-byte name, a 20-byte folder text and 5 columns
    // reserve 20 + 20 + 120 + 16 = 176 bytes more.
    out.reserve(out.size() + 2 * entry.name.size() + folderText.size() + 24 * columns + 16);
}

}  // namespace

CsvFormat::CsvFormat(const ListingRequest& request)
    : ColumnFormat(request), byteOrderMark_(request.byteOrderMark), safe_(request.csvSafe) {}

std::string CsvFormat::documentStart(std::string_view) const {
    // A byte order mark counts as one only at the very start of the output, so it goes before the
    // header.
    std::string start = byteOrderMark_ ? "\xef\xbb\xbf" : "";
    if (header_) start += namesJoined(",") + "\r\n";
    return start;
}

void CsvFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    // Whether every path of the folder needs quotes, then the path (see CsvEncoding).
    text.push_back(CsvNeedsQuotes(folderFullPath) ? '\1' : '\0');
    // Left raw, because CSV quotes must enclose the entire field: end() adds them once the name
    // has followed.
    text.append(folderFullPath);
    text.push_back('/');
}

void CsvFormat::appendRecord(std::string& out, std::string_view folderText,
                             const FolderEntry& entry, std::vector<LateSlot>* late) const {
    reserveRecord(out, folderText, entry, columns_.size());
    appendFields(out, folderText, entry, late, CsvEncoding{safe_});
}

void CsvFormat::appendLateValue(std::string& out, Column column, const LateValue& value) const {
    appendLateText(out, column, value);
}

void JsonFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    // Escaped but not quoted: start() and end() put the quotes around the whole path.
    AppendJsonText(text, folderFullPath);
    text.push_back('/');
}

void JsonFormat::appendRecord(std::string& out, std::string_view folderText,
                              const FolderEntry& entry, std::vector<LateSlot>* late) const {
    reserveRecord(out, folderText, entry, columns_.size());
    appendFields(out, folderText, entry, late, JsonEncoding{});
}

void JsonFormat::appendLateValue(std::string& out, Column column, const LateValue& value) const {
    if (!value.known) {
        out.append("null");
        return;
    }
    // A size in a readable style is a word, quoted as the size column's words are.
    const bool word = column == Column::kSize && values_.sizeStyle() != SizeStyle::kBytes;
    if (word) out.push_back('"');
    // appendLateText gets a copy with `partial` cleared, since JSON tells that by a second key. A
    // partial size shown as 1.5K is written as "1.5K", then a comma and a key made of the column's
    // name and _partial, with the value true.
    LateValue whole = value;
    whole.partial = false;
    appendLateText(out, column, whole);
    if (word) out.push_back('"');
    if (value.partial) {
        out.append(",\"");
        out.append(ColumnName(column));
        out.append("_partial\":true");
    }
}

std::string HtmlFormat::documentStart(std::string_view title) const {
    std::string start = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    // The title is text, not markup, so it is escaped here and again for the heading below.
    AppendHtmlText(start, title);
    // "white-space: pre" keeps runs of spaces in names, which a browser would otherwise show as
    // one.
    start +=
        "</title>\n<style>\n"
        "body { font-family: sans-serif; }\n"
        "table { border-collapse: collapse; }\n"
        "th, td { border: 1px solid #999; padding: 0.15em 0.5em; text-align: left; "
        "white-space: pre; }\n"
        "th { background: #eee; }\n"
        "td.n { text-align: right; }\n"
        "</style>\n</head>\n<body>\n<h1>";
    AppendHtmlText(start, title);
    start += "</h1>\n<table>\n<thead><tr>";
    for (const Column column : columns_) {
        start += IsNumericColumn(column) ? "<th class=\"n\">" : "<th>";
        start += ColumnName(column);
        start += "</th>";
    }
    // The table body is left open for the rows that appendRecord adds.
    start += "</tr></thead>\n<tbody>\n";
    return start;
}

// Closes, innermost first, the elements documentStart left open.
std::string HtmlFormat::documentEnd() const { return "</tbody>\n</table>\n</body>\n</html>\n"; }

void HtmlFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    // Escaped once here, so that HtmlEncoding::path can append it unchanged for each entry;
    // escaping it there again would turn &amp; into &amp;amp;.
    AppendHtmlText(text, folderFullPath);
    text.push_back('/');
}

void HtmlFormat::appendRecord(std::string& out, std::string_view folderText,
                              const FolderEntry& entry, std::vector<LateSlot>* late) const {
    reserveRecord(out, folderText, entry, columns_.size());
    appendFields(out, folderText, entry, late, HtmlEncoding{});
}

void HtmlFormat::appendLateValue(std::string& out, Column column, const LateValue& value) const {
    appendLateText(out, column, value);
}

}  // namespace tavrin
