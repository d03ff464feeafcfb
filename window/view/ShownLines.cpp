/*
 * Turns the widths of tab-separated fields into TAB stops, lays single lines out at those stops,
 * and converts between a line's columns and x positions. setFont() comes first, as it creates the
 * measurer that measure() uses. measure() widens the shared column stops batch by batch, layOut()
 * reads them, and check() feeds widths back from a finished layout, so a stop that moves makes
 * earlier layouts stale. With column shapes active, stops come from the shapes instead, and fields
 * may be elided or cut before layout. The position queries lay their line out afresh without side
 * limits, so scrolling does not affect their answers.
 */
#include "window/view/ShownLines.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>
#include <array>

namespace tavrin {
namespace {

constexpr int kTabColumns = 8;       // a TAB stop every 8 average character widths
constexpr int kColumnGapSpaces = 2;  // between a column's widest field and the next column
// The time budget is checked only after a batch of this size, so a slice can overrun it by up to
// one batch.
constexpr qsizetype kLinesBetweenLooks = 4096;  // at the clock, while measuring

}  // namespace

ShownLines::ShownLines() = default;
ShownLines::~ShownLines() = default;

void ShownLines::setFont(const QFont& font, const QPaintDevice* device) {
    font_ = font;
    device_ = device;
    const QFontMetricsF metrics(font_, device_);
    lineHeight_ = std::max(1, qCeil(metrics.height()));
    // A font that reports no average width counts as 8 wide, which keeps the default TAB distance
    // above zero (8 * 8 = 64).
    average_ = metrics.averageCharWidth() > 0 ? metrics.averageCharWidth() : 8;
    ascent_ = metrics.ascent();
    space_ = metrics.horizontalAdvance(QLatin1Char(' '));
    tabStop_ = kTabColumns * average_;

    std::array<qreal, 128> advances{};
    // Only 0x20 to 0x7E get an advance; control characters, TAB among them, stay at 0.
    for (int c = 0x20; c < 0x7F; ++c)
        advances[std::size_t(c)] = metrics.horizontalAdvance(QChar(c));
    // A glyph beyond ASCII is taken to be at most 1.5 em wide: 0.75 em a UTF-8 byte.
    fieldWidths_ = std::make_unique<FieldWidths>(
        advances, 0.75 * metrics.height(),
        [metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); });
    columns_.setGap(kColumnGapSpaces * space_);
    forget();
}

// Expects the layout to have its text and font already, as layOutLine() arranges.
void ShownLines::layOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);  // past the last column measured
    if (shapes_.isActive()) {
        option.setTabs(tabStops());
    } else {
        const std::vector<qreal> stops = columns_.tabPositions();
        option.setTabArray(QList<qreal>(stops.begin(), stops.end()));
    }
    // Stops and x positions count from the left edge; with the direction left automatic, a line
    // opening in right-to-left script would be laid out from the other side.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), so later cursor and x lookups need not shape the
    // text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

DisplayLine ShownLines::layOutLine(const LineStore& lines, qsizetype line, QTextLayout& layout,
                                   qreal left, qreal right) const {
    DisplayLine shown = MakeDisplayLine(lines.lineText(line));
    if (shapes_.isActive()) {
        elide(shown, left);
        if (right < std::numeric_limits<qreal>::infinity()) {
            const std::vector<qreal> starts = shapes_.starts(columns_);
            // Starts at 1, so the first field is kept whatever `right` is. With starts 0, 100, 250
            // and `right` 200, the line is cut from field 2. A field without a known start is not
            // compared.
            for (qsizetype field = 1; field < shown.fieldCount(); ++field) {
                if (field < qsizetype(starts.size()) && starts[std::size_t(field)] > right) {
                    CutFieldsFrom(shown, field);
                    break;
                }
            }
        }
    }
    layout.setText(shown.text);
    // In the device's resolution, as a layout made for the device is.
    layout.setFont(device_ ? QFont(font_, device_) : font_);
    layOut(layout);
    return shown;
}

// Resumes at measured_ and does at least one batch even on a zero budget. 10000 lines go as
// 0-4096, 4096-8192 and 8192-10000; lines added later are picked up by the next call.
bool ShownLines::measure(const LineStore& lines, qint64 budgetNs) {
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    const qsizetype count = lines.lineCount();
    while (measured_ < count) {
        const qsizetype to = std::min(count, measured_ + kLinesBetweenLooks);
        lines.forEachRun(measured_, to, [&](const LineStore::LineRun& run) {
            // The |= matters: a short-circuiting || would stop noting widths after the first line
            // that moved a stop.
            for (qsizetype i = 0; i < run.lineCount; ++i)
                moved |= fieldWidths_->noteLine(run.line(i), run.ascii, columns_);
            return true;
        });
        measured_ = to;
        if (clock.nsecsElapsed() > budgetNs) break;
    }
    return moved;
}

// Column 0 gets no stop because no TAB precedes it; the stop at index n - 1 serves column n.
QList<QTextOption::Tab> ShownLines::tabStops() const {
    const std::vector<qreal> starts = shapes_.starts(columns_);
    QList<QTextOption::Tab> tabs;
    tabs.reserve(qsizetype(starts.size()));
    for (qsizetype column = 1; column < qsizetype(starts.size()); ++column) {
        const qreal start = starts[std::size_t(column)];
        if (column < shapes_.count() && shapes_.shape(column).alignRight) {
            // Text after a right TAB ends at the stop, so the stop is the column's right edge:
            // start 100 and width 60 give 160, and a field 25 wide begins at 135.
            tabs.append(QTextOption::Tab(start + columnWidth(column), QTextOption::RightTab));
        } else {
            tabs.append(QTextOption::Tab(start, QTextOption::LeftTab));
        }
    }
    return tabs;
}

qreal ShownLines::columnWidth(qsizetype column) const { return shapes_.width(column, columns_); }

qreal ShownLines::textWidth() const {
    return shapes_.isActive() ? shapes_.textWidth(columns_) : columns_.textWidth();
}

void ShownLines::elide(DisplayLine& shown, qreal left) const {
    // Only columns narrower than their widest field can hold a field to elide, and
    // only such a field is measured: a page of a long listing has few.
    std::vector<qsizetype> keep;
    const QFontMetricsF metrics(font_, device_);
    const qreal ellipsis = metrics.horizontalAdvance(QChar(kEllipsis));
    // Left empty when there is no left limit, which makes the bounds test below fail and no field
    // count as out of sight.
    const std::vector<qreal> starts = left > -std::numeric_limits<qreal>::infinity()
                                          ? shapes_.starts(columns_)
                                          : std::vector<qreal>{};
    for (qsizetype field = 0; field < shown.fieldCount(); ++field) {
        // Scrolled out of sight to the left (the first field may be frozen).
        if (field > 0 && field < qsizetype(starts.size()) &&
            starts[std::size_t(field)] + columnWidth(field) < left) {
            // `keep` is indexed by field: -1 for a field left whole, otherwise the number of
            // characters kept before the ellipsis. Growing it fills skipped fields with -1, and it
            // ends at the last elided field.
            keep.resize(std::size_t(field) + 1, -1);
            keep[std::size_t(field)] = 0;
            continue;
        }
        if (!shapes_.mayElide(field, columns_)) continue;
        const QStringView text = shown.fieldText(field);
        const qreal room = columnWidth(field);
        if (metrics.horizontalAdvance(text.toString()) <= room) continue;
        // The longest start that fits with the ellipsis after it.
        qsizetype fits = 0;
        qsizetype over = text.size();
        // Binary search: `over` is known not to fit, as the whole text is too wide, and `fits` is
        // the longest start found so far, 0 if none. Of 10 characters where 6 fit, the pair goes
        // (0,10), (5,10), (5,7), (6,7). `fits` stays below `over`, so text[fits] below is in
        // range.
        while (over - fits > 1) {
            const qsizetype middle = (fits + over) / 2;
            if (metrics.horizontalAdvance(text.left(middle).toString()) + ellipsis <= room) {
                fits = middle;
            } else {
                over = middle;
            }
        }
        // Never half of a surrogate pair.
        if (fits > 0 && text[fits].isLowSurrogate()) --fits;
        keep.resize(std::size_t(field) + 1, -1);
        keep[std::size_t(field)] = fits;
    }
    if (!keep.empty()) Elide(shown, keep);
}

// `line` must be the layout of this same `shown`, since offsets are converted through it. After a
// true result the line still stands at the old stops and needs laying out again.
bool ShownLines::check(const DisplayLine& shown, const QTextLine& line) {
    if (shapes_.isActive()) {
        // A field laid out wider than measured is measured again with the font
        // itself; its column widens up to its cap, the field is elided past it.
        bool moved = false;
        // The line's last field is passed over: no field follows it to be pushed aside.
        for (qsizetype field = 0; field + 1 < shown.fieldCount(); ++field) {
            // What is laid out here is only the shortened text, which says nothing about the
            // field's real width.
            if (shown.isElided(field)) continue;
            if (shown.cut && shown.toDisplay(shown.fieldEnd(field)) >= shown.text.size()) break;
            const qreal width = line.cursorToX(shown.toDisplay(shown.fieldEnd(field))) -
                                line.cursorToX(shown.toDisplay(shown.fieldStart(field)));
            // Half a unit absorbs rounding between layout and metrics. Together with the 1 added
            // below, a field the font measures at 80 is noted as 81 and then passes up to 81.5, so
            // small differences don't cause repeated widening.
            if (width <= columns_.widestField(field) + 0.5) continue;
            const QFontMetricsF metrics(font_, device_);
            moved |= columns_.note(
                field, metrics.horizontalAdvance(shown.fieldText(field).toString()) + 1);
        }
        return moved;
    }
    // A field laid out wider than measured pushes its TAB past the next stop:
    // measure it with the font itself and widen its column.
    const std::vector<qreal> stops = columns_.tabPositions();
    bool moved = false;
    // Compares the place just after a TAB with its stop: at stop 100, 100.3 passes, while 164
    // means the field overran and the TAB went further. Later fields on that line are pushed along
    // too and get measured as well.
    for (std::size_t i = 0; i < shown.tabs.size() && i < stops.size(); ++i) {
        const qreal next = line.cursorToX(shown.toDisplay(shown.tabs[i] + 1));
        if (next <= stops[i] + 0.5) continue;
        const QFontMetricsF metrics(font_, device_);
        moved |= columns_.note(
            qsizetype(i), metrics.horizontalAdvance(shown.fieldText(qsizetype(i)).toString()) + 1);
    }
    return moved;
}

// Stops and measured_ are reset together; clearing the stops alone would leave lines counted as
// measured whose widths are lost. The shapes are kept.
void ShownLines::forget() {
    columns_.reset();
    measured_ = 0;
}

std::vector<qreal> ShownLines::columnStarts() const {
    if (shapes_.isActive()) return shapes_.starts(columns_);
    // The measured stops begin with column 1, so column 0 is put in front: stops 58 and 120 give
    // 0, 58, 120.
    std::vector<qreal> starts{0};
    const std::vector<qreal> stops = columns_.tabPositions();
    starts.insert(starts.end(), stops.begin(), stops.end());
    return starts;
}

qreal ShownLines::xOf(const LineStore& lines, TextPosition position) const {
    QTextLayout layout;
    const DisplayLine shown = layOutLine(lines, position.line, layout);
    return layout.lineAt(0).cursorToX(shown.toDisplay(position.column));
}

qsizetype ShownLines::columnAt(const LineStore& lines, qsizetype line, qreal x,
                               QTextLine::CursorPosition mode) const {
    QTextLayout layout;
    const DisplayLine shown = layOutLine(lines, line, layout);
    return shown.toColumn(layout.lineAt(0).xToCursor(x, mode));
}

QString ShownLines::shownField(const LineStore& lines, qsizetype line, qsizetype field) const {
    QTextLayout layout;
    const DisplayLine shown = layOutLine(lines, line, layout);
    return field < shown.fieldCount() ? shown.fieldText(field).toString() : QString();
}

QString ShownLines::elidedField(const LineStore& lines, TextPosition position) const {
    if (!shapes_.isActive()) return {};
    QTextLayout layout;
    const DisplayLine shown = layOutLine(lines, position.line, layout);
    const qsizetype field = shown.fieldOf(position.column);
    if (!shown.isElided(field)) return {};
    // Read from the stored line because the displayed text has lost the elided part; the field's
    // bounds are offsets into the stored line, not the display.
    return lines.lineText(position.line)
        .mid(shown.fieldStart(field), shown.fieldEnd(field) - shown.fieldStart(field));
}

TextPosition ShownLines::step(const LineStore& lines, TextPosition from, int direction,
                              bool words) const {
    QTextLayout layout;
    const DisplayLine shown = layOutLine(lines, from.line, layout);
    if (direction < 0) {
        if (from.column == 0) {
            // Going back from column 0 lands behind the last character of the line before.
            return from.line == 0 ? from
                                  : TextPosition{from.line - 1, lines.utf16Length(from.line - 1)};
        }
    } else if (from.column >= shown.length) {
        return from.line + 1 >= lines.lineCount() ? from : TextPosition{from.line + 1, 0};
    }
    // Step in the laid-out text until the column changes: the isolate marks
    // around each field are no places of their own.
    const QTextLayout::CursorMode mode =
        words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    int at = shown.toDisplay(from.column);
    qsizetype column = from.column;
    // Several display places can map to one column, so a single cursor move may not change it.
    // When the layout has no further place the loop ends and the starting column is returned.
    while (column == from.column) {
        const int next = direction < 0 ? layout.previousCursorPosition(at, mode)
                                       : layout.nextCursorPosition(at, mode);
        if (next == at) break;
        at = next;
        column = shown.toColumn(at);
    }
    return {from.line, column};
}

}  // namespace tavrin
