// How the output view lays its lines out in its font: the line height, the TAB
// stops at the column stops measured so far (each column after the widest field of
// the one before it plus two spaces) or, with a header, at the columns' shapes
// (capped, set by the user, numbers ending at their column's right edge, fields too
// wide for their column elided), the widths of the lines' fields measured a slice at
// a time, and places on a laid-out line: the x of a column, the column at an x, the
// next place by character or word.
#pragma once

#include <QFont>
#include <QTextLayout>
#include <limits>
#include <memory>
#include <vector>

#include "window/model/ColumnShapes.h"
#include "window/model/LineGeometry.h"
#include "window/model/LineStore.h"

class QPaintDevice;

namespace tavrin {

class ShownLines {
  public:
    ShownLines();
    ~ShownLines();

    // Measures in `font` on `device` (the view's viewport, which must outlive this);
    // the widths seen in another font are forgotten.
    void setFont(const QFont& font, const QPaintDevice* device);
    const QFont& font() const { return font_; }
    int lineHeight() const { return lineHeight_; }
    qreal averageCharWidth() const { return average_; }
    qreal ascent() const { return ascent_; }
    qreal spaceWidth() const { return space_; }

    // Lays `layout` out as one line, its TABs at the column stops.
    void layOut(QTextLayout& layout) const;
    // Line `line` of `lines` as shown, and laid out in `layout`. With a header, a
    // page paints only what it shows (from the text's left edge): the fields whose
    // columns start past `right` are left out (DisplayLine::cut), and those after
    // the first whose columns end before `left` show only their ellipsis.
    DisplayLine layOutLine(const LineStore& lines, qsizetype line, QTextLayout& layout,
                           qreal left = -std::numeric_limits<qreal>::infinity(),
                           qreal right = std::numeric_limits<qreal>::infinity()) const;

    // Measures the fields of the lines not measured yet, until `budgetNs` have gone
    // by; true when that moved a stop.
    bool measure(const LineStore& lines, qint64 budgetNs);
    bool measuredAll(const LineStore& lines) const { return measured_ >= lines.lineCount(); }
    // Widens the columns where the fields of `shown`, laid out as `line`, came out
    // wider than measured (kerning, a fallback font); true when a stop moved.
    bool check(const DisplayLine& shown, const QTextLine& line);
    // Forgets every width seen (the lines are gone, or to be measured again).
    void forget();
    qreal textWidth() const;
    // Where each column starts, from the text's left edge (the first at 0).
    std::vector<qreal> columnStarts() const;

    // The columns' shapes (a header's); none: as wide as measured, nothing elided.
    ColumnShapes& shapes() { return shapes_; }
    const ColumnShapes& shapes() const { return shapes_; }
    // The room of column `column` for its fields (without the gap after it).
    qreal columnWidth(qsizetype column) const;
    // The widest field of `column` measured so far.
    qreal widestField(qsizetype column) const { return columns_.widestField(column); }
    qreal gap() const { return columns_.gap(); }

    // The x of `position`, from the text's left edge.
    qreal xOf(const LineStore& lines, TextPosition position) const;
    // The column of line `line` at `x`: between two characters, or with
    // QTextLine::CursorOnCharacter the start of the character under it.
    qsizetype columnAt(const LineStore& lines, qsizetype line, qreal x,
                       QTextLine::CursorPosition mode) const;
    // Field `field` of line `line` as shown (an elided one ending in "…"); empty
    // past the line's fields.
    QString shownField(const LineStore& lines, qsizetype line, qsizetype field) const;
    // The whole text of the field at `position` when the screen shows it elided;
    // empty when it is shown whole.
    QString elidedField(const LineStore& lines, TextPosition position) const;
    // The place after (`direction` 1) or before (-1) `from` by grapheme, or by word
    // with `words`, crossing line ends; `from` itself at either end of the text.
    TextPosition step(const LineStore& lines, TextPosition from, int direction, bool words) const;

  private:
    // The layout's TAB stops: each column's start, or for a right-aligned column the
    // end of its room.
    QList<QTextOption::Tab> tabStops() const;
    // Elides the fields of `shown` wider than their columns, and to nothing those
    // after the first whose columns end before `left`.
    void elide(DisplayLine& shown, qreal left) const;

    QFont font_;
    const QPaintDevice* device_ = nullptr;
    int lineHeight_ = 1;
    qreal average_ = 8;
    qreal ascent_ = 0;
    qreal space_ = 4;
    qreal tabStop_ = 8;
    ColumnStops columns_;
    ColumnShapes shapes_;
    std::unique_ptr<FieldWidths> fieldWidths_;
    qsizetype measured_ = 0;  // lines whose fields are measured
};

}  // namespace tavrin
