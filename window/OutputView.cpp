/*
 * Displays a growing, read-only list of text lines with selection, copying, keyboard and mouse
 * navigation and accessibility support. Lines are stored as bytes in one block, and a line is
 * decoded and laid out when it is painted, measured or hit by a point. Appending stores the bytes
 * and queues one display update, which measures the widest line and sets the scroll bars.
 * Positions are a line and a UTF-16 column; offsetOf() and positionAt() convert them to and from
 * whole-text offsets. Keys, mouse and assistive technology all change the selection through
 * setSelection(), which clamps, repaints and announces it.
 */
#include "window/OutputView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimerEvent>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int kLeftMargin = 4;
constexpr int kTopMargin = 2;
constexpr int kTabColumns = 8;  // a TAB stop every 8 average character widths
// Smallest block reserveBytes() asks for at first, so the first short lines do not each cause a
// reallocation.
constexpr qsizetype kFirstCapacity = 64 * 1024;
constexpr int kAutoScrollInterval = 50;  // ms between steps while a drag is outside

// Scroll bars, text layouts and the accessibility interface take int, while lines and offsets are
// counted in qsizetype. Too large a value sticks at the limit instead of wrapping to a negative
// one: 3000000000 becomes 2147483647.
int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Grows a vector geometrically before a push_back, so that the push_back cannot throw
// after other state has already changed.
template <typename T>
void makeRoomForOne(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(64, v.capacity() * 2));
}

enum class CharClass { Word, Space, Other };

CharClass classOf(QChar c) {
    // A QChar may be just one half of a surrogate pair. Both halves count as Word, so a run found
    // by wordAround() cannot end between them.
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_') return CharClass::Word;
    if (c.isSpace()) return CharClass::Space;
    return CharClass::Other;
}

// UTF-16 length of a line that holds bytes above 0x7F, as QString::fromUtf8 decodes it.
qsizetype decodedLength(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // How many replacement characters a broken sequence yields is up to the decoder, so an invalid
    // line is really decoded to get its length.
    if (!view.isValidUtf8()) return QString::fromUtf8(view).size();
    // Valid text can be counted without decoding. A two-byte é and a three-byte € give one unit
    // each, a four-byte emoji gives two: together 9 bytes and a length of 4.
    qsizetype length = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte & 0xC0) != 0x80) ++length;  // a lead byte starts one code point...
        if (byte >= 0xF0) ++length;           // ...which needs a surrogate pair above U+FFFF
    }
    return length;
}

// Whether no byte is above 0x7F; eight bytes at a time, as this runs for every line.
bool isAscii(std::string_view bytes) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads eight bytes from any address; reading through a cast pointer would break
        // the alignment and aliasing rules.
        std::memcpy(&word, bytes.data() + i, 8);
        seen |= word;
    }
    for (; i < bytes.size(); ++i) seen |= static_cast<unsigned char>(bytes[i]);
    // The mask holds the top bit of each of the eight bytes. Bytes of the tail were merged into
    // the lowest one, which it covers too.
    return (seen & 0x8080808080808080ULL) == 0;
}

// A TAB moves on by at least one column, even from a stop: 0 and 7 both go to 8, while 8 goes to
// 16.
qsizetype nextTabStop(qsizetype column) { return (column / kTabColumns + 1) * kTabColumns; }

// Columns of an ASCII line with TABs expanded.
qsizetype asciiColumns(std::string_view bytes) {
    qsizetype columns = 0;
    for (std::size_t tab; (tab = bytes.find('\t')) != std::string_view::npos;
         bytes.remove_prefix(tab + 1)) {
        // Here `tab` counts from the end of the previous TAB, because the loop cuts off what it
        // has handled; `columns` carries the rest. For "ab", a TAB and "c", the TAB at 2 leads to
        // column 8 and the remaining byte makes 9.
        columns = nextTabStop(columns + static_cast<qsizetype>(tab));
    }
    return columns + static_cast<qsizetype>(bytes.size());
}

// Columns of any line with TABs expanded, a code point (or a stray byte) counting one.
qsizetype codePointColumns(std::string_view bytes) {
    qsizetype columns = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        // A TAB depends on the code points before it, not on their bytes: after a two-byte é it
        // goes from column 1 to 8.
        if (byte == '\t') {
            columns = nextTabStop(columns);
        } else if ((byte & 0xC0) != 0x80) {
            ++columns;
        }
    }
    return columns;
}

QScrollBar& vbar(const QAbstractScrollArea& area) { return *area.verticalScrollBar(); }
QScrollBar& hbar(const QAbstractScrollArea& area) { return *area.horizontalScrollBar(); }

}  // namespace

// The view to assistive technology: a read-only multi-line text, offsets counting one
// character per line break, as selectionLength() does.
class OutputViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit OutputViewAccessible(OutputView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the text interface lies at another address than
        // the object itself, and the caller turns the void pointer straight back into a
        // QAccessibleTextInterface.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The view has at most one selection, at index 0. Any other index, or no selection, gives
        // the empty range 0 to 0.
        if (index != 0 || !view().hasSelection()) return;
        *startOffset = toInt(view().offsetOf(view().selectionStart()));
        *endOffset = toInt(view().offsetOf(view().selectionEnd()));
    }
    int selectionCount() const override { return view().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        // With room for only one selection, adding one replaces the current one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        // Removing the selection collapses it onto the caret, so the caret does not move.
        if (index == 0) view().setSelection(view().caret_, view().caret_);
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index != 0) return;
        // Offsets out of range need no check here: positionAt() takes negative ones to the start
        // of the text and too large ones to its end. The start offset becomes the anchor and the
        // end offset the caret.
        view().setSelection(view().positionAt(startOffset), view().positionAt(endOffset));
    }

    int cursorPosition() const override { return toInt(view().offsetOf(view().caret_)); }
    void setCursorPosition(int position) override {
        const OutputView::Position p = view().positionAt(position);
        view().setSelection(p, p);
    }

    QString text(int startOffset, int endOffset) const override {
        return QString::fromUtf8(
            view().textBetween(view().positionAt(startOffset), view().positionAt(endOffset)));
    }
    int characterCount() const override { return toInt(view().offsetOf(view().endPosition())); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return textNear(offset, type, -1, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return textNear(offset, type, 1, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return textNear(offset, type, 0, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override {
        const OutputView& v = view();
        if (v.lineCount() == 0) return {};
        const OutputView::Position p = v.positionAt(offset);
        QTextLayout layout(v.displayText(p.line), v.font(), v.viewport());
        v.layOut(layout);
        const QTextLine line = layout.lineAt(0);
        const qreal x = line.cursorToX(toInt(p.column));
        // At the end of a line there is no next cursor position and the call returns the column it
        // was given. The width would then be zero, so an average character width stands in for it.
        const int next = layout.nextCursorPosition(toInt(p.column));
        qreal width = line.cursorToX(next) - x;
        if (next == p.column) width = QFontMetricsF(v.font(), v.viewport()).averageCharWidth();
        const QRect local(qFloor(v.textLeft() + x), v.lineTop(p.line), qCeil(width), v.lineHeight_);
        return QRect(v.viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const OutputView& v = view();
        const QPoint local = v.viewport()->mapFromGlobal(point);
        // Points outside the viewport hit no text. Without this test positionAtPoint() would clamp
        // them to the nearest line and report an offset there.
        if (!v.viewport()->rect().contains(local)) return -1;
        return toInt(v.offsetOf(v.positionAtPoint(local)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The end is scrolled to first and the start last, so the start is what stays in view when
        // both do not fit.
        view().scrollToPosition(view().positionAt(endIndex));
        view().scrollToPosition(view().positionAt(startIndex));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        Q_UNUSED(offset);
        *startOffset = 0;  // one plain format over the whole text
        *endOffset = characterCount();
        return {};
    }

  private:
    OutputView& view() const { return *static_cast<OutputView*>(widget()); }

    // The piece of text of `type` at `offset` (step 0), the one before it (-1) or the
    // one after it (1). Characters, words and sentences never cross a line break, so
    // they are looked for in the offset's line and its neighbours, never in the whole
    // text.
    QString textNear(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset,
                     int* endOffset) const {
        *startOffset = *endOffset = -1;
        const OutputView& v = view();
        const int count = characterCount();
        // An offset of -2 stands for the caret. Other negative offsets, -1 included, fail in the
        // next test and leave both results at -1.
        if (offset == -2) offset = cursorPosition();
        if (offset < 0 || offset > count) return {};
        if (type == QAccessible::NoBoundary) {
            if (step != 0) return {};
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        const qsizetype lines = v.lineCount();
        const qsizetype line = v.positionAt(offset).line;
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            const qsizetype target = line + step;
            if (lines == 0 || target < 0 || target >= lines) return {};
            *startOffset = toInt(v.offsetOf({target, 0}));
            *endOffset = target + 1 < lines ? toInt(v.offsetOf({target + 1, 0})) : count;
            return text(*startOffset, *endOffset);
        }
        // The previous and the next line are part of the window so that the pieces before and
        // after can be found when the offset lies at the edge of its own line. From here on
        // `local`, `from` and `to` count from `base`.
        const qsizetype firstLine = std::max<qsizetype>(0, line - 1);
        const qsizetype lastLine = std::min<qsizetype>(std::max<qsizetype>(0, lines - 1), line + 1);
        const int base = lines == 0 ? 0 : toInt(v.offsetOf({firstLine, 0}));
        const int limit = lines == 0 ? 0 : toInt(v.offsetOf({lastLine, v.lineLength(lastLine)}));
        const QString window = text(base, limit);
        QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
        if (type == QAccessible::WordBoundary) finderType = QTextBoundaryFinder::Word;
        if (type == QAccessible::SentenceBoundary) finderType = QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(finderType, window);
        const int local = offset - base;
        finder.setPosition(local);
        // An offset on a boundary starts its piece; otherwise the piece starts at the boundary
        // before it. In the one-line text "foo bar", offset 5 as a word gives 4 to 7, "bar". The
        // step before it gives 3 to 4, the space, and the step after it finds nothing.
        int from = finder.isAtBoundary() ? local : toInt(finder.toPreviousBoundary());
        // toPreviousBoundary() may have moved the finder, so it goes back to the offset before the
        // search for the end.
        finder.setPosition(local);
        int to = toInt(finder.toNextBoundary());
        if (step < 0) {
            to = from;
            finder.setPosition(from);
            from = toInt(finder.toPreviousBoundary());
        } else if (step > 0) {
            from = to;
            // The finder returns -1 when no boundary is left. The value is kept in `from`, so the
            // test below turns the search down, while the finder itself gets a valid position.
            finder.setPosition(std::max(0, from));
            to = from < 0 ? -1 : toInt(finder.toNextBoundary());
        }
        if (from < 0 || to < 0 || to < from) return {};
        *startOffset = base + from;
        *endOffset = base + to;
        return window.mid(from, to - from);
    }
};

namespace {

QAccessibleInterface* outputViewAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("OutputView")) {
        if (auto* view = qobject_cast<OutputView*>(object)) return new OutputViewAccessible(view);
    }
    // A null result leaves the object to the other accessibility factories.
    return nullptr;
}

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The initialiser of a static local runs once, so the factory is installed with the first view
    // and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&outputViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    // Both scroll bars always show (disabled while there is nothing to scroll), so
    // the text area keeps its size as lines arrive.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // The metrics come first: updateScrollBars() needs the line height to work out how many lines
    // fit.
    updateMetrics();
    updateScrollBars();
}

OutputView::~OutputView() = default;

// ---- Storage ----

void OutputView::appendLine(std::string_view utf8Line) {
    // `utf8Line` must not point into this view's own buffer, which reserveBytes() may move before
    // the bytes are copied.
    const auto size = static_cast<qsizetype>(utf8Line.size());
    const bool ascii = isAscii(utf8Line);
    const qsizetype columns = ascii ? asciiColumns(utf8Line) : codePointColumns(utf8Line);
    // The shortfall is how many fewer UTF-16 units than bytes the line has: 1 for a lone é, and 0
    // for ASCII, where both counts agree.
    const qsizetype shortfall = ascii ? 0 : size - decodedLength(utf8Line);

    // Everything that can throw comes before the first change of state.
    reserveBytes(byteCount_ + size);
    makeRoomForOne(lineEnds_);
    if (!ascii) makeRoomForOne(nonAsciiLines_);

    // An empty line may come with a null pointer, which memcpy must not be given even for zero
    // bytes. The line still gets its entry in lineEnds_.
    if (size > 0) std::memcpy(bytes_.get() + byteCount_, utf8Line.data(), utf8Line.size());
    byteCount_ += size;
    lineEnds_.push_back(byteCount_);
    const qsizetype line = lineCount() - 1;
    if (!ascii) {
        totalShortfall_ += shortfall;
        // Each entry holds the running total up to and including its line, so a single search
        // answers shortfallBefore(). As lines are only added at the end, the list stays sorted by
        // line.
        nonAsciiLines_.push_back({line, totalShortfall_});
    }
    // Columns only estimate the width, but they are cheap enough to count for every line. The
    // estimate picks one candidate, and updateDisplay() measures it in pixels once, however many
    // lines arrived in between.
    if (columns > widestColumns_) {
        widestColumns_ = columns;
        widestLine_ = line;
        widestMeasured_ = false;
    }
    scheduleDisplayUpdate();
}

void OutputView::reserveBytes(qsizetype needed) {
    if (needed <= byteCapacity_) return;
    // Doubling keeps the number of reallocations small as lines pour in. With 65536 bytes in use
    // as capacity and 70000 needed, the buffer grows to 131072.
    qsizetype capacity = std::max({needed, byteCapacity_ * 2, kFirstCapacity});
    // realloc lets the C library move big blocks by remapping pages instead of copying.
    void* grown = std::realloc(bytes_.get(), static_cast<std::size_t>(capacity));
    // A failed realloc leaves the old block as it was. The second try asks for no more than is
    // needed, and if that fails too, the exception leaves the stored text untouched.
    if (grown == nullptr) {
        capacity = needed;
        grown = std::realloc(bytes_.get(), static_cast<std::size_t>(capacity));
        if (grown == nullptr) throw std::bad_alloc();
    }
    (void)bytes_.release();
    // The old pointer was released, not freed, because realloc has already dealt with that block;
    // resetting without the release would free it a second time.
    bytes_.reset(static_cast<char*>(grown));
    byteCapacity_ = capacity;
}

void OutputView::clear() {
    bytes_.reset();
    byteCount_ = 0;
    byteCapacity_ = 0;
    // Swapping with an empty vector gives the memory back, while clear() on the vector would keep
    // its capacity.
    std::vector<qsizetype>().swap(lineEnds_);
    std::vector<NonAsciiLine>().swap(nonAsciiLines_);
    totalShortfall_ = 0;
    widestLine_ = -1;
    // With -1 as the widest so far, even an empty line, which has 0 columns, becomes the widest
    // line when it is the first.
    widestColumns_ = -1;
    widestMeasured_ = true;
    contentWidth_ = 0;
    preferredX_ = -1;
    dragging_ = false;
    autoScrollTimer_.stop();
    // This must follow the emptying of lineEnds_: with no lines left both ends clamp to the start,
    // and the accessibility event reports offsets of the empty text.
    setSelection({}, {});
    // The update runs at once. One still waiting in the event queue then finds displayDirty_ unset
    // and does nothing.
    updateDisplay();
}

qsizetype OutputView::lineCount() const { return static_cast<qsizetype>(lineEnds_.size()); }

qsizetype OutputView::lineStart(qsizetype line) const { return line == 0 ? 0 : lineEnd(line - 1); }

// The result points into bytes_ and holds only until the next append or clear. The index is not
// checked, unlike in lineText().
std::string_view OutputView::lineBytes(qsizetype line) const {
    const qsizetype start = lineStart(line);
    return {bytes_.get() + start, static_cast<std::size_t>(lineEnd(line) - start)};
}

QString OutputView::lineText(qsizetype index) const {
    if (index < 0 || index >= lineCount()) return {};
    const std::string_view bytes = lineBytes(index);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

qsizetype OutputView::shortfallBefore(qsizetype line) const {
    const auto it = std::lower_bound(nonAsciiLines_.begin(), nonAsciiLines_.end(), line,
                                     [](const NonAsciiLine& l, qsizetype v) { return l.line < v; });
    return it == nonAsciiLines_.begin() ? 0 : std::prev(it)->cumulativeShortfall;
}

bool OutputView::isAsciiLine(qsizetype line) const {
    // Only the line numbers are compared, so the 0 in the probe has no effect.
    return !std::binary_search(
        nonAsciiLines_.begin(), nonAsciiLines_.end(), NonAsciiLine{line, 0},
        [](const NonAsciiLine& a, const NonAsciiLine& b) { return a.line < b.line; });
}

qsizetype OutputView::lineLength(qsizetype line) const {
    const qsizetype bytes = lineEnd(line) - lineStart(line);
    if (isAsciiLine(line)) return bytes;
    return bytes - (shortfallBefore(line + 1) - shortfallBefore(line));
}

QByteArray OutputView::text(std::string_view terminator) const {
    const qsizetype lines = lineCount();
    if (lines == 0) return {};
    const auto termSize = static_cast<qsizetype>(terminator.size());
    // The size is exact, as every line gets a terminator, the last one too, and the loop fills
    // each byte. "ab" and "c" with a CRLF terminator take 3 + 2 * 2 = 7 bytes.
    QByteArray result(byteCount_ + lines * termSize, Qt::Uninitialized);
    char* out = result.data();
    const char* in = bytes_.get();
    qsizetype start = 0;
    for (const qsizetype end : lineEnds_) {
        const auto size = static_cast<std::size_t>(end - start);
        // When all lines are empty there may be no buffer at all, and memcpy must not be given its
        // null pointer.
        if (size > 0) std::memcpy(out, in + start, size);
        out += size;
        if (termSize > 0) std::memcpy(out, terminator.data(), terminator.size());
        out += termSize;
        start = end;
    }
    return result;
}

QByteArray OutputView::utf8Text(std::string_view terminator) const {
    const auto isValid = [this](qsizetype line) {
        const std::string_view bytes = lineBytes(line);
        return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
    };
    // Only lines holding bytes above 0x7F can be invalid; usually none is.
    std::vector<qsizetype> invalid;
    for (const NonAsciiLine& l : nonAsciiLines_) {
        // nonAsciiLines_ is sorted, so `invalid` is too, and the loop below can follow it with a
        // single iterator.
        if (!isValid(l.line)) invalid.push_back(l.line);
    }
    if (invalid.empty()) return text(terminator);

    const auto termSize = static_cast<qsizetype>(terminator.size());
    QByteArray result;
    // A replacement character takes three bytes where a single bad byte may have stood, so invalid
    // lines get some spare room. It is only an estimate; the array grows if it falls short.
    result.reserve(byteCount_ + lineCount() * termSize +
                   static_cast<qsizetype>(invalid.size()) * 16);
    auto next = invalid.begin();
    for (qsizetype line = 0; line < lineCount(); ++line) {
        if (next != invalid.end() && *next == line) {
            ++next;
            // Decoding and encoding again turns each broken sequence into replacement characters,
            // which makes the line valid UTF-8.
            result += lineText(line).toUtf8();
        } else {
            const std::string_view bytes = lineBytes(line);
            result.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        result.append(terminator.data(), termSize);
    }
    return result;
}

// ---- Positions and selection ----

OutputView::Position OutputView::endPosition() const {
    const qsizetype lines = lineCount();
    if (lines == 0) return {};
    return {lines - 1, lineLength(lines - 1)};
}

OutputView::Position OutputView::clampedPosition(Position position) const {
    // Without lines the upper bound below would be -1, less than the lower one, and std::clamp
    // does not allow that.
    if (lineCount() == 0) return {};
    position.line = std::clamp<qsizetype>(position.line, 0, lineCount() - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, lineLength(position.line));
    return position;
}

qsizetype OutputView::offsetOf(Position position) const {
    if (lineCount() == 0) return 0;
    return lineStart(position.line) - shortfallBefore(position.line) + position.line +
           position.column;
}

OutputView::Position OutputView::positionAt(qsizetype offset) const {
    const qsizetype lines = lineCount();
    if (lines == 0 || offset <= 0) return {};
    // The last line whose first character is at or before `offset`.
    qsizetype low = 0;
    qsizetype high = lines - 1;
    while (low < high) {
        // The middle is rounded up because `low` may be set to it. Rounded down, low 0 and high 1
        // would give 0 again and the loop would not end.
        const qsizetype middle = low + (high - low + 1) / 2;
        if (offsetOf({middle, 0}) <= offset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    Position p{low, std::min(offset - offsetOf({low, 0}), lineLength(low))};
    if (!isAsciiLine(low) && p.column > 0) {
        const QString text = lineText(low);
        if (p.column < text.size() && text.at(p.column).isLowSurrogate() &&
            text.at(p.column - 1).isHighSurrogate()) {
            ++p.column;  // never between the halves of a surrogate pair
        }
    }
    return p;
}

QByteArray OutputView::textBetween(Position from, Position to) const {
    from = clampedPosition(from);
    to = clampedPosition(to);
    // The two ends may come in either order, so callers such as the accessibility text() need not
    // sort them.
    if (to < from) std::swap(from, to);
    if (from == to) return {};
    if (from.line == to.line) {
        // Columns count UTF-16 units, not bytes, so a partly taken line is decoded, cut and
        // encoded again.
        return lineText(from.line).mid(from.column, to.column - from.column).toUtf8();
    }
    QByteArray result;
    result.reserve(lineEnd(to.line) - lineStart(from.line) + (to.line - from.line));
    result += lineText(from.line).mid(from.column).toUtf8();
    result += '\n';
    // Whole lines in between go over as they are stored unless they are not valid
    // UTF-8; those get the replacement characters the display shows.
    auto nonAscii = std::lower_bound(nonAsciiLines_.begin(), nonAsciiLines_.end(), from.line + 1,
                                     [](const NonAsciiLine& l, qsizetype v) { return l.line < v; });
    for (qsizetype line = from.line + 1; line < to.line; ++line) {
        const std::string_view bytes = lineBytes(line);
        bool valid = true;
        // The iterator moves along with the loop, which saves a search for each line. Lines not in
        // the list are ASCII and need no check.
        if (nonAscii != nonAsciiLines_.end() && nonAscii->line == line) {
            ++nonAscii;
            valid =
                QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
        }
        if (valid) {
            result.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        } else {
            result += lineText(line).toUtf8();
        }
        result += '\n';
    }
    result += lineText(to.line).left(to.column).toUtf8();
    return result;
}

void OutputView::selectAll() { setSelection({}, endPosition()); }

bool OutputView::hasSelection() const { return anchor_ != caret_; }

qsizetype OutputView::selectionLength() const {
    return offsetOf(selectionEnd()) - offsetOf(selectionStart());
}

void OutputView::setSelectionLength(qsizetype length) {
    const Position start = selectionStart();
    if (length <= 0) {
        setSelection(start, start);
        return;
    }
    // The start stays and becomes the anchor, and the caret goes to the new end. A length reaching
    // past the text ends at its last position, since positionAt() limits the offset.
    setSelection(start, positionAt(offsetOf(start) + length));
}

QString OutputView::selectedText() const {
    if (!hasSelection()) return {};
    return QString::fromUtf8(textBetween(selectionStart(), selectionEnd()));
}

void SetClipboardUtf8(const QByteArray& utf8, QClipboard::Mode mode) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), utf8);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime, mode);
}

void OutputView::copy() {
    // Without a selection the clipboard keeps what it holds.
    if (!hasSelection()) return;
    SetClipboardUtf8(textBetween(selectionStart(), selectionEnd()));
}

void OutputView::offerMouseSelection() {
    // Only some platforms, such as X11, have this second clipboard that a middle click pastes
    // from. Mouse handlers call this when a gesture is complete, so a drag does not build the text
    // at every move.
    if (!hasSelection() || !QGuiApplication::clipboard()->supportsSelection()) return;
    SetClipboardUtf8(textBetween(selectionStart(), selectionEnd()), QClipboard::Selection);
}

std::pair<OutputView::Position, OutputView::Position> OutputView::wordAround(
    Position position) const {
    position = clampedPosition(position);
    const QString text = lineText(position.line);
    if (text.isEmpty()) return {position, position};
    // A position at the end of the line has no character of its own, so the last one is used.
    const qsizetype at = std::min(position.column, text.size() - 1);
    const CharClass kind = classOf(text.at(at));
    qsizetype from = at;
    qsizetype to = at + 1;
    // Words and runs of blanks extend both ways, while any other character stands alone. In "foo_1
    // == x", column 2 gives 0 to 5, but column 6 gives just the first equals sign, 6 to 7.
    if (kind != CharClass::Other) {
        while (from > 0 && classOf(text.at(from - 1)) == kind) --from;
        while (to < text.size() && classOf(text.at(to)) == kind) ++to;
    }
    return {{position.line, from}, {position.line, to}};
}

void OutputView::setSelection(Position anchor, Position caret) {
    anchor = clampedPosition(anchor);
    caret = clampedPosition(caret);
    // Dragging within one character calls this again and again; returning here saves the repaint
    // and the accessibility event.
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    viewport()->update();
    // Working out the offsets takes several searches, so it is done only while assistive
    // technology is listening.
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selectionEvent(this, toInt(offsetOf(selectionStart())),
                                                     toInt(offsetOf(selectionEnd())));
        selectionEvent.setCursorPosition(toInt(offsetOf(caret_)));
        QAccessible::updateAccessibility(&selectionEvent);
    }
}

void OutputView::moveCaret(Position caret, bool keepAnchor) {
    // Without `keepAnchor` the anchor goes with the caret, which drops any selection.
    setSelection(keepAnchor ? anchor_ : caret, caret);
    ensureCaretVisible();
}

// ---- Layout and geometry ----

QString OutputView::displayText(qsizetype line) const {
    QString text = lineText(line);
    // Control characters and Unicode line breaks would break or hide the line: show
    // them as visible symbols, one character for one, so columns stay the same.
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // TAB stays as it is, because layOut() gives it real tab stops. The other controls map to
        // the symbol at 0x2400 plus their code: 0x1B becomes U+241B, and 0x7F, outside that run,
        // has U+2421.
        if ((u < 0x20 && u != u'\t') || u == 0x7F) {
            c = QChar(u == 0x7F ? char16_t{0x2421} : char16_t(0x2400 + u));
        } else if (u == 0x2028 || u == 0x2029) {
            c = QChar::ReplacementCharacter;
        }
    }
    return text;
}

void OutputView::layOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    // A fixed direction keeps lines of right-to-left text starting at the left edge too, where the
    // scrolling and the x positions are measured from.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // The cache keeps the shaped text after endLayout(), so callers can ask for positions and
    // widths or draw without shaping it again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // Without wrapping, one line takes the whole text, which is why callers only use lineAt(0).
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

void OutputView::updateMetrics() {
    const QFontMetricsF metrics(font(), viewport());
    // At least 1, because visibleLineCount() and positionAtPoint() divide by it.
    lineHeight_ = std::max(1, qCeil(metrics.height()));
    const qreal average = metrics.averageCharWidth() > 0 ? metrics.averageCharWidth() : 8;
    tabStop_ = kTabColumns * average;
    // The vertical bar counts lines and the horizontal one counts pixels, hence the very different
    // steps.
    vbar(*this).setSingleStep(1);
    hbar(*this).setSingleStep(std::max(1, qRound(2 * average)));
}

void OutputView::scheduleDisplayUpdate() {
    displayDirty_ = true;
    // Two flags, as the display may be dirty or not while a call is waiting. A thousand appends
    // before control returns to the event loop post one call, and scrollToPosition() may do the
    // update before that call arrives.
    if (displayUpdatePosted_) return;
    displayUpdatePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the update, so that a request made from now on posts a new call.
            displayUpdatePosted_ = false;
            if (displayDirty_) updateDisplay();
        },
        Qt::QueuedConnection);
}

void OutputView::updateDisplay() {
    displayDirty_ = false;
    if (!widestMeasured_ && widestLine_ >= 0 && widestLine_ < lineCount()) {
        QTextLayout layout(displayText(widestLine_), font(), viewport());
        layOut(layout);
        // contentWidth_ may already be larger: painting or scrolling can have met a line that has
        // fewer columns but wider characters.
        contentWidth_ = std::max(contentWidth_, layout.lineAt(0).naturalTextWidth());
    }
    widestMeasured_ = true;
    updateScrollBars();
    viewport()->update();
}

int OutputView::visibleLineCount() const {
    // Only lines that fit completely count: a height of 100 with 16-pixel lines gives 98 / 16 = 6.
    // The minimum of 1 keeps paging and scrolling working in a very low viewport.
    return std::max(1, (viewport()->height() - kTopMargin) / lineHeight_);
}

void OutputView::updateScrollBars() {
    const int visible = visibleLineCount();
    const qsizetype lines = lineCount();
    vbar(*this).setRange(0, toInt(std::max<qsizetype>(0, lines - visible)));
    vbar(*this).setPageStep(visible);
    const int width = qCeil(contentWidth_) + 2 * kLeftMargin + 1;  // + 1 for the caret
    const int viewWidth = viewport()->width();
    hbar(*this).setRange(0, std::max(0, width - viewWidth));
    hbar(*this).setPageStep(std::max(1, viewWidth));
}

int OutputView::lineTop(qsizetype line) const {
    // The product is formed in qsizetype and then limited, so lines far from the visible ones
    // cannot overflow an int. Lines above the top get negative results.
    return toInt(kTopMargin + (line - vbar(*this).value()) * qsizetype{lineHeight_});
}

qreal OutputView::textLeft() const { return kLeftMargin - hbar(*this).value(); }

OutputView::Position OutputView::positionAtPoint(QPoint point, bool characterUnder) const {
    if (lineCount() == 0) return {};
    const int dy = point.y() - kTopMargin;
    // Integer division rounds toward zero, which would count points just above the text as row 0.
    // Rounding away from zero there gives, with 16-pixel lines, row -1 for a dy of -1 and row -2
    // for -17. A drag above the view thus reaches the lines scrolled out at the top.
    const qsizetype row = dy >= 0 ? dy / lineHeight_ : -((-dy + lineHeight_ - 1) / lineHeight_);
    const qsizetype line = std::clamp<qsizetype>(vbar(*this).value() + row, 0, lineCount() - 1);
    QTextLayout layout(displayText(line), font(), viewport());
    layOut(layout);
    // The default picks the nearest gap between characters, as placing a caret needs; a double
    // click asks for the character under the pointer instead.
    const int column = layout.lineAt(0).xToCursor(
        point.x() - textLeft(),
        characterUnder ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return {line, column};
}

qreal OutputView::columnX(Position position) const {
    QTextLayout layout(displayText(position.line), font(), viewport());
    layOut(layout);
    return layout.lineAt(0).cursorToX(toInt(position.column));
}

void OutputView::noteLineWidth(qreal width) {
    if (width <= contentWidth_) return;
    contentWidth_ = width;
    // paintEvent() calls this, so the new scroll range is left to the queued update rather than
    // set in the middle of painting.
    scheduleDisplayUpdate();
}

void OutputView::ensureCaretVisible() { scrollToPosition(caret_); }

void OutputView::scrollToPosition(Position position) {
    // Lines just appended must be in the scroll range first, or setValue() would stop at the old
    // maximum.
    if (displayDirty_) updateDisplay();
    if (lineCount() == 0) return;
    position = clampedPosition(position);
    QTextLayout layout(displayText(position.line), font(), viewport());
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
    // This line may be wider than any measured so far; the horizontal range has to cover it before
    // the bar is moved below.
    if (line.naturalTextWidth() > contentWidth_) {
        contentWidth_ = line.naturalTextWidth();
        updateScrollBars();
    }

    QScrollBar& vertical = vbar(*this);
    const int visible = visibleLineCount();
    if (position.line < vertical.value()) {
        vertical.setValue(toInt(position.line));
    } else if (position.line >= vertical.value() + visible) {
        vertical.setValue(toInt(position.line - visible + 1));
    }

    QScrollBar& horizontal = hbar(*this);
    const int x = qRound(line.cursorToX(toInt(position.column)));  // from the text's left edge
    // The room between the two margins, less one pixel for the caret, so a caret at the end of the
    // text is not cut off.
    const int width = viewport()->width() - 2 * kLeftMargin - 1;
    if (x < horizontal.value()) {
        horizontal.setValue(x);
    } else if (x > horizontal.value() + width) {
        horizontal.setValue(x - width);
    }
}

// ---- Events ----

bool OutputView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep the keys the view acts on from being taken by window shortcuts while
        // it has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers extra =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
        // With Alt or Meta held the key is left to shortcuts. The keypad modifier is ignored, so
        // arrows reported as keypad keys work as well.
        const bool navigation = extra == Qt::NoModifier &&
                                (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                 key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                                 key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                 key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (navigation || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which then
            // reaches keyPressEvent().
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void OutputView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.setPen(colors.color(QPalette::Text));

    const qsizetype first = vbar(*this).value();
    // One line more than fits completely, for the one cut off at the bottom edge.
    const qsizetype last = std::min(lineCount(), first + visibleLineCount() + 1);
    const Position selFrom = selectionStart();
    const Position selTo = selectionEnd();
    QTextCharFormat selectedFormat;
    selectedFormat.setBackground(colors.brush(QPalette::Highlight));
    selectedFormat.setForeground(colors.brush(QPalette::HighlightedText));
    const qreal breakWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(QLatin1Char(' '));
    const bool showCaret = hasFocus();

    for (qsizetype line = first; line < last; ++line) {
        QTextLayout layout(displayText(line), font(), viewport());
        layOut(layout);
        const QTextLine textLine = layout.lineAt(0);
        const QPointF origin(textLeft(), lineTop(line));

        QList<QTextLayout::FormatRange> selections;
        const bool inSelection = hasSelection() && line >= selFrom.line && line <= selTo.line;
        if (inSelection) {
            const qsizetype from = line == selFrom.line ? selFrom.column : 0;
            // A selection over several lines covers the first from its start column, the last up
            // to its end column and those between in full. Column numbers fit the drawn text
            // because displayText() replaces characters one for one.
            const qsizetype to = line == selTo.line ? selTo.column : layout.text().size();
            if (to > from) selections.append({toInt(from), toInt(to - from), selectedFormat});
            if (line < selTo.line) {
                // The selected line break, shown as a space-wide block after the text.
                painter.fillRect(QRectF(origin.x() + textLine.naturalTextWidth(), origin.y(),
                                        breakWidth, lineHeight_),
                                 colors.brush(QPalette::Highlight));
            }
        }
        layout.draw(&painter, origin, selections, event->rect());
        if (showCaret && line == caret_.line) {
            layout.drawCursor(&painter, origin, toInt(caret_.column), 1);
        }
        // Catches visible lines wider than the column estimate led to expect. The repaint this
        // causes does not repeat itself, since a width is noted only when it exceeds the largest
        // so far.
        noteLineWidth(textLine.naturalTextWidth());
    }
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void OutputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        // Widths were measured in the old font: measure the widest line again.
        contentWidth_ = 0;
        // The column counts do not depend on the font, so the same candidate line is still good
        // and only its pixel width is taken anew.
        widestMeasured_ = false;
        updateDisplay();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void OutputView::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // The deltas are in scroll bar units, lines in the vertical direction, not pixels. Painting
    // works from the bars' current values, so a plain repaint is enough.
    viewport()->update();
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // The moves below need a last line to exist, so an empty view leaves its keys to the base
    // class.
    if (lineCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const Position caret = clampedPosition(caret_);
    const qsizetype lastLine = lineCount() - 1;

    // Horizontal moves go by grapheme (or word with Ctrl), crossing line ends.
    auto horizontalMove = [&](int direction) -> Position {
        QTextLayout layout(displayText(caret.line), font(), viewport());
        layOut(layout);
        const QTextLayout::CursorMode mode =
            control ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
        if (direction < 0) {
            // Stepping left from the start of a line goes to the end of the line above, and at the
            // very start of the text the caret stays.
            if (caret.column == 0) {
                return caret.line == 0 ? caret
                                       : Position{caret.line - 1, lineLength(caret.line - 1)};
            }
            return {caret.line, layout.previousCursorPosition(toInt(caret.column), mode)};
        }
        if (caret.column >= layout.text().size()) {
            return caret.line == lastLine ? caret : Position{caret.line + 1, 0};
        }
        return {caret.line, layout.nextCursorPosition(toInt(caret.column), mode)};
    };
    // Vertical moves keep the x where they started.
    auto verticalMove = [&](qsizetype lines) -> Position {
        // The x is taken at the first of a run of vertical moves and then kept, so passing through
        // a short line does not lose the original column.
        if (preferredX_ < 0) preferredX_ = columnX(caret);
        const qsizetype target = caret.line + lines;
        if (target < 0) return {0, 0};
        if (target > lastLine) return endPosition();
        QTextLayout layout(displayText(target), font(), viewport());
        layOut(layout);
        return {target, layout.lineAt(0).xToCursor(preferredX_)};
    };

    Position target;
    bool vertical = false;
    switch (event->key()) {
        case Qt::Key_Left:
            target = horizontalMove(-1);
            break;
        case Qt::Key_Right:
            target = horizontalMove(1);
            break;
        case Qt::Key_Up:
            target = verticalMove(-1);
            vertical = true;
            break;
        case Qt::Key_Down:
            target = verticalMove(1);
            vertical = true;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int page = visibleLineCount();
            const int direction = event->key() == Qt::Key_PageUp ? -1 : 1;
            target = verticalMove(direction * qsizetype{page});
            vertical = true;
            // The view moves by the same page, so the caret keeps its place on screen.
            vbar(*this).setValue(vbar(*this).value() + direction * page);
            break;
        }
        case Qt::Key_Home:
            target = control ? Position{} : Position{caret.line, 0};
            break;
        case Qt::Key_End:
            target = control ? endPosition() : Position{caret.line, lineLength(caret.line)};
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // A sideways move starts a new column, so the next vertical move measures its x afresh.
    if (!vertical) preferredX_ = -1;
    moveCaret(target, shift);
    event->accept();
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();  // a right press keeps the selection for the context menu
        return;
    }
    const QPoint point = event->position().toPoint();
    // Qt reports the second press as a double click and the third as an ordinary press. That third
    // press is known by coming soon after the double click and close to it.
    const bool tripleClick =
        doubleClickTime_.isValid() &&
        doubleClickTime_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    // The time is used up by any left press, so a fourth quick click counts as a single one.
    doubleClickTime_.invalidate();
    preferredX_ = -1;
    if (tripleClick) {
        const Position p = positionAtPoint(point);
        setSelection({p.line, 0}, {p.line, lineLength(p.line)});
        dragging_ = false;
        offerMouseSelection();
        return;
    }
    const Position p = positionAtPoint(point);
    // With Shift the old anchor stays and the selection is extended to the point; without it both
    // ends start here.
    setSelection(event->modifiers().testFlag(Qt::ShiftModifier) ? anchor_ : p, p);
    dragging_ = true;
    dragPoint_ = point;
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
    // Kept for timerEvent(), as no move events arrive while the pointer rests outside the
    // viewport.
    dragPoint_ = event->position().toPoint();
    // Outside the viewport the view scrolls on by itself until the pointer comes back.
    if (viewport()->rect().contains(dragPoint_)) {
        autoScrollTimer_.stop();
    } else if (!autoScrollTimer_.isActive()) {
        autoScrollTimer_.start(kAutoScrollInterval, this);
    }
    setSelection(anchor_, positionAtPoint(dragPoint_));
}

void OutputView::mouseReleaseEvent(QMouseEvent* event) {
    // After a double or triple click dragging_ is unset, so letting go of the button does not
    // replace the word or line just selected.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    autoScrollTimer_.stop();
    setSelection(anchor_, positionAtPoint(event->position().toPoint()));
    offerMouseSelection();
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // Passing true picks the character under the pointer, so a click on the right half of a word's
    // last letter still selects that word.
    const auto [from, to] = wordAround(positionAtPoint(point, true));
    setSelection(from, to);
    dragging_ = false;
    doubleClickTime_.start();
    doubleClickPoint_ = point;
    offerMouseSelection();
}

void OutputView::timerEvent(QTimerEvent* event) {
    // Timers other than the auto-scroll one belong to the base class.
    if (event->timerId() != autoScrollTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (!dragging_) {
        autoScrollTimer_.stop();
        return;
    }
    const QRect area = viewport()->rect();
    // The axes are tested separately, so a pointer beyond a corner scrolls both ways in one tick.
    if (dragPoint_.y() < area.top()) vbar(*this).triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.y() > area.bottom()) vbar(*this).triggerAction(QScrollBar::SliderSingleStepAdd);
    if (dragPoint_.x() < area.left()) hbar(*this).triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.x() > area.right()) hbar(*this).triggerAction(QScrollBar::SliderSingleStepAdd);
    // The text has moved under a resting pointer, so the same point now means another position.
    setSelection(anchor_, positionAtPoint(dragPoint_));
}

QMenu* OutputView::createContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("outputViewContextMenu"));
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &OutputView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    // Enabled states are fixed when the menu is built, which is why contextMenuEvent() makes a new
    // menu each time.
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction* selectAllAction = menu->addAction(tr("Select &All"), this, &OutputView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    // A view holding a single empty line also ends at its start, so it offers nothing to select.
    selectAllAction->setEnabled(endPosition() != Position{});
    return menu;
}

void OutputView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OutputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void OutputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
