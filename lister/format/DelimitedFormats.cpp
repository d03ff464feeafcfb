/*
 * Turns directory entries into records with TAB or NUL delimiters. Both formats share one encoder,
 * whose template flag picks at compile time between escaped fields with a TAB between them and raw
 * fields with a NUL after each. makeFolderText has to run first: it prepares the folder part of
 * the paths, already encoded, and appendRecord takes it with each entry, so that path() copies it
 * as it is and encodes the name alone.
 */
#include "lister/format/DelimitedFormats.h"

#include <charconv>

#include "lister/format/Escape.h"

namespace tavrin {
namespace {

// Reserves enough room for the usual record in one go: name, path, size and date.
void ReserveRecord(std::string& out, std::string_view folderText, const FolderEntry& entry) {
    // Twice the name's length allows for a record with both name and path. A 10-byte name with a
    // 20-byte folder text reserves 2 * 10 + 20 + 48 = 88 bytes beyond what `out` holds. This is an
    // estimate: a longer record makes the string grow by itself.
    out.reserve(out.size() + 2 * entry.name.size() + folderText.size() + 48);
}

// The fields of a TSV record, through `Bytes` (escaping or raw), `delimiter` before
// (TAB) or after (NUL) each.
template <bool kEscaped>
struct Delimited {
    static void bytes(std::string& out, std::string_view raw) {
        if constexpr (kEscaped) {
            AppendEscaped(out, raw);
        } else {
            out.append(raw);
        }
    }
    void open(std::string&) const {}
    void close(std::string&) const {}
    void start(std::string& out, std::size_t index, Column, ValueKind) const {
        // Fields a, b, c become a TAB b TAB c here, and a NUL b NUL c NUL through end().
        if (kEscaped && index > 0) out.push_back('\t');
    }
    void end(std::string& out, Column) const {
        if (!kEscaped) out.push_back('\0');
    }
    void name(std::string& out, const FolderEntry& entry) const {
        bytes(out, entry.name);
        if (entry.isFolder()) out.push_back('/');
    }
    void path(std::string& out, std::string_view folderText, const FolderEntry& entry) const {
        out.append(folderText);
        bytes(out, entry.name);
    }
    void text(std::string& out, Column, std::string_view raw) const { bytes(out, raw); }
    template <typename Write>
    void word(std::string& out, ValueKind, Write write) const {
        write(out);
    }
    void none(std::string& out) const { out.push_back('-'); }
    void unknown(std::string& out) const { out.push_back('?'); }
};

}  // namespace

std::string TabSeparatedFormat::documentStart(std::string_view) const {
    return header_ ? namesJoined("\t") + "\n" : std::string();
}

void TabSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    // The "/" after it is in no escaped sequence, so escaping folder and name apart gives the same
    // bytes as escaping the whole path.
    AppendEscaped(text, folderFullPath);
    text.push_back('/');
}

void TabSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry, std::vector<LateSlot>* late) const {
    ReserveRecord(out, folderText, entry);
    appendFields(out, folderText, entry, late, Delimited<true>{});
}

void TabSeparatedFormat::appendLateValue(std::string& out, Column column,
                                         const LateValue& value) const {
    appendLateText(out, column, value);
}

std::string NulSeparatedFormat::documentStart(std::string_view) const {
    if (!header_) return {};
    // The length is given because a view made from the literal alone would end at its NUL and be
    // empty.
    std::string names = namesJoined(std::string_view("\0", 1));
    names.push_back('\0');
    return names;
}

void NulSeparatedFormat::makeFolderText(std::string_view folderFullPath, std::string& text) const {
    text.clear();
    if (!fullPath_) return;
    text.append(folderFullPath);
    text.push_back('/');
}

void NulSeparatedFormat::appendRecord(std::string& out, std::string_view folderText,
                                      const FolderEntry& entry, std::vector<LateSlot>* late) const {
    ReserveRecord(out, folderText, entry);
    appendFields(out, folderText, entry, late, Delimited<false>{});
}

void NulSeparatedFormat::appendLateValue(std::string& out, Column column,
                                         const LateValue& value) const {
    appendLateText(out, column, value);
}

}  // namespace tavrin
