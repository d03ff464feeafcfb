/*
 * Paints one laid-out line at a time from settings shared by the whole paint. PaintLine turns
 * marks and selection into format ranges, fills the block for a selected line break, draws the
 * text and puts the caret on top. Columns arrive as places in the full text and pass through the
 * DisplayLine before they reach the layout.
 */
#include "window/view/LinePainter.h"

#include <QPainter>
#include <algorithm>

namespace tavrin {

LinePaint::LinePaint(const QPalette& colors, qreal breakAt, int height)
    : palette(colors), breakWidth(breakAt), lineHeight(height) {
    selectedFormat.setBackground(colors.brush(QPalette::Highlight));
    selectedFormat.setForeground(colors.brush(QPalette::HighlightedText));
    // Both colours are fixed, so a marked match stays readable when the palette's own text is
    // light.
    markedFormat.setBackground(QColor(0xff, 0xd8, 0x4d));
    markedFormat.setForeground(QColor(Qt::black));
}

void PaintLine(QPainter& painter, const QTextLayout& layout, const DisplayLine& shown,
               const QString& text, qsizetype line, QPointF origin, const LinePaint& paint,
               const QRect& clip) {
    QList<QTextLayout::FormatRange> ranges;
    if (!paint.marked.isEmpty()) {
        const Qt::CaseSensitivity sensitivity =
            paint.markCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Matches do not overlap: "aa" in "aaaa" is marked at 0 and 2. An empty text would never
        // advance, hence the check above.
        for (qsizetype at = text.indexOf(paint.marked, 0, sensitivity); at >= 0;
             at = text.indexOf(paint.marked, at + paint.marked.size(), sensitivity)) {
            const int start = shown.toDisplay(at);
            ranges.append(
                {start, shown.toDisplayEnd(at + paint.marked.size()) - start, paint.markedFormat});
        }
    }
    if (paint.selected && line >= paint.from.line && line <= paint.to.line) {
        const qsizetype from = line == paint.from.line ? paint.from.column : 0;
        const qsizetype to = line == paint.to.line ? paint.to.column : shown.length;
        if (to > from) {
            const int start = shown.toDisplay(from);
            ranges.append({start, shown.toDisplayEnd(to) - start, paint.selectedFormat});
        }
        if (line < paint.to.line && !shown.cut) {
            // The selected line break, shown as a space-wide block after the text.
            painter.fillRect(QRectF(origin.x() + layout.lineAt(0).naturalTextWidth(), origin.y(),
                                    paint.breakWidth, paint.lineHeight),
                             paint.palette.brush(QPalette::Highlight));
        }
    }
    // Marks stacked high (or a font's tall glyphs) stay within the line's own band:
    // they would otherwise paint over the line above.
    painter.save();
    painter.setClipRect(QRectF(clip.left(), origin.y(), clip.width(), paint.lineHeight),
                        Qt::IntersectClip);
    // With a line ascent of 15 and a font ascent of 12 the text is drawn 3 higher, so baselines
    // agree between lines.
    const QPointF baseline(
        origin.x(), origin.y() - std::max<qreal>(0, layout.lineAt(0).ascent() - paint.ascent));
    layout.draw(&painter, baseline, ranges, clip);
    painter.restore();
    // A caret in a field left out is off the screen.
    const int caret = shown.toDisplay(paint.caret.column);
    if (paint.showCaret && line == paint.caret.line && caret <= shown.text.size())
        layout.drawCursor(&painter, origin, caret, 1);
}

void PaintFrozenEdge(QPainter& painter, qreal width, int height, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawLine(QPointF(width - 0.5, 0), QPointF(width - 0.5, height));
}

}  // namespace tavrin
