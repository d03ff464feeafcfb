// How the output view paints one laid-out line: the marked matches of a search, the
// selection (its line break as a space-wide block after the text) and the caret.
#pragma once

#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

#include "window/model/LineGeometry.h"
#include "window/model/LineStore.h"

class QPainter;

namespace tavrin {

// What every line of one paint shares.
struct LinePaint {
    LinePaint(const QPalette& palette, qreal breakWidth, int lineHeight);

    QPalette palette;
    QTextCharFormat selectedFormat;  // the palette's highlight
    QTextCharFormat markedFormat;    // a match of the search
    qreal breakWidth;                // a selected line break
    int lineHeight;
    // The font's ascent: each line's baseline, also where a fallback font of its
    // marks (the isolates around each field) would raise the line's own ascent and
    // push its descenders out of its band.
    qreal ascent = 0;
    bool selected = false;  // from and to are a selection
    TextPosition from;
    TextPosition to;
    QString marked;  // empty: nothing marked
    bool markCase = false;
    TextPosition caret;
    bool showCaret = false;
};

// Draws line `line` (its text `text`, shown as `shown`, laid out in `layout`) at
// `origin`, within `clip`.
void PaintLine(QPainter& painter, const QTextLayout& layout, const DisplayLine& shown,
               const QString& text, qsizetype line, QPointF origin, const LinePaint& paint,
               const QRect& clip);

// The line between the frozen name column, `width` wide, and the rest.
void PaintFrozenEdge(QPainter& painter, qreal width, int height, const QPalette& palette);

}  // namespace tavrin
