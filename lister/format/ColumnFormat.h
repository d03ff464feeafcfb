// What every record format shares: the columns in their order, their values, and
// the one loop over a record's fields, which each format drives with its own
// encoding of fields (how a field starts and ends, how text is escaped or quoted,
// how a number, "-" and "?" are written).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lister/format/ColumnValues.h"
#include "lister/format/LineSink.h"
#include "lister/format/RecordFormat.h"

namespace tavrin {

class ColumnFormat : public RecordFormat {
  protected:
    explicit ColumnFormat(const ListingRequest& request);

    // Appends the fields of `entry` through `encoding`, which has
    //   open(out), close(out)                       around the record,
    //   start(out, index, column, kind), end(out, column)  around each field,
    //   name(out, entry), path(out, folderText, entry),
    //   text(out, column, raw), word(out, kind, write), none(out), unknown(out)
    // for the field's content (`write(out)` appends a kWord or kNumber value).
    // A late column of a folder gets kPendingText, its place told in `*late`.
    template <typename Encoding>
    void appendFields(std::string& out, std::string_view folderText, const FolderEntry& entry,
                      std::vector<LateSlot>* late, const Encoding& encoding) const {
        // A thread's own room for the values made here (a time in a format of the
        // user's): every thread of a walk makes records at once.
        thread_local std::string room;
        const std::size_t recordStart = out.size();
        encoding.open(out);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column column = columns_[i];
            if (column == Column::kName || column == Column::kPath) {
                encoding.start(out, i, column, ValueKind::kText);
                if (column == Column::kName) {
                    encoding.name(out, entry);
                } else {
                    encoding.path(out, folderText, entry);
                }
                encoding.end(out, column);
                continue;
            }
            if (late != nullptr && entry.isFolder() && IsLateColumnOf(column, folderSizes_)) {
                encoding.start(out, i, column, ValueKind::kNumber);
                const std::size_t at = out.size();
                out.append(kPendingText);
                late->push_back({static_cast<std::uint32_t>(at - recordStart),
                                 static_cast<std::uint32_t>(kPendingText.size()), column});
                encoding.end(out, column);
                continue;
            }
            const ValueKind kind = values_.kindOf(column, entry);
            encoding.start(out, i, column, kind);
            switch (kind) {
                case ValueKind::kText:
                    encoding.text(out, column, values_.text(column, entry, room));
                    break;
                case ValueKind::kWord:
                case ValueKind::kNumber:
                    encoding.word(out, kind,
                                  [&](std::string& to) { values_.appendWord(to, column, entry); });
                    break;
                case ValueKind::kNone:
                    encoding.none(out);
                    break;
                case ValueKind::kUnknown:
                    encoding.unknown(out);
                    break;
            }
            encoding.end(out, column);
        }
        encoding.close(out);
    }

    // Appends a late value as the delimited formats write it: its digits (a size in
    // the size style), "+" after a partial one, "?" for an unknown one.
    void appendLateText(std::string& out, Column column, const LateValue& value) const;

    // The header line's text: the columns' names with `between` between two.
    std::string namesJoined(std::string_view between) const;

    std::vector<Column> columns_;
    ColumnValues values_;
    bool header_;
    bool fullPath_;     // the path is among the columns: each folder's text is made
    bool folderSizes_;  // a folder's size is late (ListingRequest::folderSizes)
};

}  // namespace tavrin
