// Finding a text in a listing's lines, without any widget: the first match after a
// place, the last one before it, and how many there are in a range of lines. A match
// lies within one line; matches of a line do not overlap (each search goes on after
// the previous match's end). Without "match case" letters match in either case by
// the lister's one case folding (lister/names/CaseFold.h, as --iname and the typed
// patterns): the line's folding holds the text's, so "É" finds "é", "K" (the Kelvin
// sign) finds "k", "STRASSE" finds "straße" and "fi" finds "ﬁle". A match is then
// the whole characters whose foldings the text's folding covers, and its length may
// differ from the text's ("STRASSE" matches the six characters "straße"; "s" matches
// all of "ß"). A byte that is not UTF-8 is shown, and found, as U+FFFD, which folds
// to nothing else. ASCII lines are searched in their stored bytes, a run of them at a
// time, in time linear in the bytes however many places almost match; other lines
// are decoded and folded first. A search is read-only: one object may serve several
// threads at once.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "window/model/LineStore.h"

namespace tavrin {

// A match: where it starts and how long it is, in UTF-16 units of its line.
struct TextMatch {
    TextPosition start;
    qsizetype length = 0;
    TextPosition end() const { return {start.line, start.column + length}; }
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

class ListingSearch {
  public:
    ListingSearch(const QString& text, bool matchCase);

    const QString& text() const { return text_; }
    bool matchCase() const { return matchCase_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // The first match that starts at or after `from`, in lines before `toLine`.
    std::optional<TextMatch> findForward(const LineStore& lines, TextPosition from,
                                         qsizetype toLine) const;
    // The last match that starts before `before` (on its line: at a smaller
    // column), in lines from `fromLine` on.
    std::optional<TextMatch> findBackward(const LineStore& lines, TextPosition before,
                                          qsizetype fromLine) const;
    // The matches in lines `from` to `to` (exclusive).
    qsizetype count(const LineStore& lines, qsizetype from, qsizetype to) const;
    // The matches of one line that start before `column`.
    qsizetype countInLine(const LineStore& lines, qsizetype line, qsizetype column) const;
    // The matches of a line's text as decoded (LineStore::lineText), in order, each
    // with line 0: what the view marks.
    std::vector<TextMatch> matchesInLine(const QString& line) const;

  private:
    // Calls `use(column, length)` for each match of a decoded line that starts at or
    // after `column`, in order, until it returns false; false when `use` did.
    template <typename Use>
    bool forEachInDecoded(const QString& line, qsizetype column, Use&& use) const;
    // The first match in ASCII bytes at or after `from`; npos when none. It may
    // run across the end of a line: the caller checks.
    std::size_t findAscii(std::string_view bytes, std::size_t from) const;
    // Calls `use(match)` for each match of a run of lines, in order, from `from` on,
    // until it returns false; false when `use` did.
    template <typename Use>
    bool forEachMatch(const LineStore::LineRun& run, TextPosition from, Use&& use) const;

    QString text_;
    bool matchCase_;
    // What a decoded line is searched for: the text, or its folding unless matchCase_.
    QString wanted_;
    // The same as bytes to look for in ASCII lines (which fold byte for byte, A-Z to
    // a-z); empty when no ASCII line can hold a match.
    std::string ascii_;
    // Two places in ascii_ whose bytes are compared first at every candidate start
    // (the rarest byte, and the last): a start is checked whole only where both match.
    std::size_t probe_[2] = {0, 0};
    std::array<unsigned char, 256> fold_{};
};

}  // namespace tavrin
