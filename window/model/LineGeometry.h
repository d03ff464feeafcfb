// Positions in a listing and how a line is shown, without any widget: character
// offsets over a LineStore (a line break counts as one character), the word around a
// position, the display text of a line with its column mapping both ways, and the
// column stops that keep a listing's fields lined up. The output view, its
// accessibility interface and the find bar all count with these.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "window/model/LineStore.h"

namespace tavrin {

// Offset of `position` from the start of the text, a line break counting one
// character (UTF-16 units otherwise); 0 for an empty store.
qsizetype OffsetOf(const LineStore& lines, TextPosition position);
// The position at `offset` (clamped to the text), never between the two halves of
// a surrogate pair.
TextPosition PositionAt(const LineStore& lines, qsizetype offset);
// The word (or run of blanks, or single other character) at the character that
// starts at `position`: from and to on the same line.
std::pair<TextPosition, TextPosition> WordAround(const LineStore& lines, TextPosition position);

// How many combining marks that stack (non-spacing and enclosing ones) a character
// shows: more would paint over the lines above and below.
inline constexpr int kMostStackedMarks = 3;

// A line as laid out: each TAB-separated field between U+2068 and U+2069, so that it
// is its own isolated run and no field's direction reaches another; controls and
// characters that draw nothing shown as visible marks (as ShownBytes shows them),
// and the stacking marks of a character past kMostStackedMarks as kHiddenUnit, one
// UTF-16 unit for one. Columns (UTF-16 units of the line) and display positions (of
// `text`) map both ways. The line itself keeps every character, for Copy and find.
//
// A field too wide for its column may be elided (Elide): only its first units are
// shown, then kEllipsis; the units after them are hidden. A column in the hidden part
// maps to the place before the ellipsis (toDisplay) or after it (toDisplayEnd, for
// the end of a range), so that a selection or match there marks the ellipsis.
struct DisplayLine {
    QString text;
    std::vector<qsizetype> tabs;  // columns of the line's TABs
    qsizetype length = 0;         // of the line, in UTF-16 units
    // Per field, the units shown of an elided field, else its length; empty while
    // no field is elided.
    std::vector<qsizetype> shownUnits;
    // The text ends before the line does (CutFieldsFrom): the fields after are left
    // out, and places in them map past the text's end.
    bool cut = false;

    int toDisplay(qsizetype column) const;
    // As toDisplay, but a column in a hidden part maps after the ellipsis.
    int toDisplayEnd(qsizetype column) const;
    // A display position on an isolate mark goes to the nearer end of its field; on
    // the far side of an ellipsis, to the end of the field.
    qsizetype toColumn(int displayPosition) const;
    qsizetype fieldCount() const { return qsizetype(tabs.size()) + 1; }
    // The display text of field `field` alone (marks and all; an elided one ending in
    // the ellipsis), without its isolates.
    QStringView fieldText(qsizetype field) const;
    // The columns of the line where field `field` starts and where it ends (its TAB,
    // or the line's end).
    qsizetype fieldStart(qsizetype field) const {
        return field == 0 ? 0 : tabs[std::size_t(field - 1)] + 1;
    }
    qsizetype fieldEnd(qsizetype field) const {
        return field < qsizetype(tabs.size()) ? tabs[std::size_t(field)] : length;
    }
    // The field that holds `column` (a TAB belongs to the field before it).
    qsizetype fieldOf(qsizetype column) const;
    bool isElided(qsizetype field) const {
        return !shownUnits.empty() &&
               shownUnits[std::size_t(field)] < fieldEnd(field) - fieldStart(field);
    }
    // Whether `column` is in a hidden part: after the units an elided field shows,
    // before its end.
    bool isHidden(qsizetype column) const;

  private:
    int displayStart(qsizetype field) const;
    int map(qsizetype column, bool rangeEnd) const;
};
DisplayLine MakeDisplayLine(const QString& line);

// What an elided field shows after its first units: U+2026.
inline constexpr char16_t kEllipsis = 0x2026;

// Shows only the first `keep[f]` UTF-16 units of each field f of `shown` whose
// keep[f] is less than its length, then kEllipsis (a field past the end of `keep`,
// or with keep[f] < 0, stays whole). `shown` must not be elided already.
void Elide(DisplayLine& shown, const std::vector<qsizetype>& keep);

// Leaves fields `first` and after out of the text of `shown` (for painting: they
// start past the screen's edge); their places still map, past the text's end.
void CutFieldsFrom(DisplayLine& shown, qsizetype first);

// Where a listing's fields start, so that its columns line up down the lines and no
// two fields touch: each column starts after the widest field seen in the column
// before it plus a gap. Stops only move right as wider fields are seen, until reset.
class ColumnStops {
  public:
    // The gap between the widest field of a column and the next column's start;
    // changing it keeps the widths seen.
    void setGap(qreal gap) { gap_ = gap; }
    qreal gap() const { return gap_; }
    // Forgets every width seen.
    void reset() { widths_.clear(); }
    // Notes that field `field` is `width` wide; true when that moved a stop (or the
    // width of the text).
    bool note(qsizetype field, qreal width);
    qsizetype columnCount() const { return qsizetype(widths_.size()); }
    qreal widestField(qsizetype field) const {
        return field < columnCount() ? widths_[std::size_t(field)] : 0;
    }
    // Where field `field` starts (0 for the first).
    qreal start(qsizetype field) const;
    // The stops of the fields after the first, for a text layout's TAB positions.
    std::vector<qreal> tabPositions() const;
    // The width of the widest line: every column's widest field and the gaps.
    qreal textWidth() const;

  private:
    std::vector<qreal> widths_;
    qreal gap_ = 0;
};

// Widths of text in one font, summed from a table for printable ASCII; other text
// is measured by `measure` (the font's exact metrics). Kerning is not counted: the
// gap between columns takes the difference (and the view widens a column whose
// laid-out field comes out wider).
class FieldWidths {
  public:
    using Measure = std::function<qreal(QStringView)>;
    // `advances[c]` is the advance of the printable ASCII character c (0x20..0x7E);
    // `wideByte` bounds the advance of a character that is not, per byte of its
    // UTF-8 (two to four bytes: a wide glyph of 1.5 em makes 0.75 em a byte).
    FieldWidths(const std::array<qreal, 128>& advances, qreal wideByte, Measure measure);
    // Notes the width of every field of `line` (UTF-8 bytes as stored; `ascii` when
    // no byte is above 0x7F) in `stops`; true when a stop moved. A field that cannot
    // be wider than its column's widest so far is not measured (the view widens a
    // column where a laid-out field still comes out wider).
    bool noteLine(std::string_view line, bool ascii, ColumnStops& stops) const;
    // The width of one field's bytes.
    qreal widthOf(std::string_view field, bool ascii) const;

  private:
    std::array<qreal, 128> advances_;
    qreal widestAscii_ = 0;
    qreal widestByte_ = 0;  // of any byte, ASCII or not
    Measure measure_;
};

}  // namespace tavrin
