// Finding a text in a listing's lines, without any widget: the first match after a
// place, the last one before it, and how many there are in a range of lines. A match
// lies within one line; matches of a line do not overlap (each search goes on after
// the previous match's end). Without "match case" letters match by Unicode case
// folding (as QString::compare with Qt::CaseInsensitive), so "É" finds "é" and "K"
// (the Kelvin sign) finds "k". ASCII lines are searched in their stored bytes, a run
// of them at a time, in time linear in the bytes however many places almost match;
// other lines are decoded first. A search is read-only: one object may serve
// several threads at once.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "window/model/LineStore.h"

namespace tavrin {

class ListingSearch {
  public:
    ListingSearch(const QString& text, bool matchCase);

    const QString& text() const { return text_; }
    bool matchCase() const { return matchCase_; }
    bool isEmpty() const { return text_.isEmpty(); }
    // A match's length in UTF-16 units (case folding keeps lengths).
    qsizetype length() const { return text_.size(); }

    // The first match that starts at or after `from`, in lines before `toLine`.
    std::optional<TextPosition> findForward(const LineStore& lines, TextPosition from,
                                            qsizetype toLine) const;
    // The last match that starts before `before` (on its line: at a smaller
    // column), in lines from `fromLine` on.
    std::optional<TextPosition> findBackward(const LineStore& lines, TextPosition before,
                                             qsizetype fromLine) const;
    // The matches in lines `from` to `to` (exclusive).
    qsizetype count(const LineStore& lines, qsizetype from, qsizetype to) const;
    // The matches of one line that start before `column`.
    qsizetype countInLine(const LineStore& lines, qsizetype line, qsizetype column) const;

  private:
    qsizetype findInDecoded(const QString& line, qsizetype column) const;
    // The first match in ASCII bytes at or after `from`; npos when none. It may
    // run across the end of a line: the caller checks.
    std::size_t findAscii(std::string_view bytes, std::size_t from) const;
    // Calls `use(line, column)` for each match of a run of lines, in order, from
    // `from` on, until it returns false; false when `use` did.
    template <typename Use>
    bool forEachMatch(const LineStore::LineRun& run, TextPosition from, Use&& use) const;

    QString text_;
    bool matchCase_;
    // The text as bytes to look for in ASCII lines (folded to lower case unless
    // matchCase_); empty when no ASCII line can hold a match.
    std::string ascii_;
    // Two places in ascii_ whose bytes are compared first at every candidate start
    // (the rarest byte, and the last): a start is checked whole only where both match.
    std::size_t probe_[2] = {0, 0};
    std::array<unsigned char, 256> fold_{};
};

}  // namespace tavrin
