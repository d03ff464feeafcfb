#include "window/view/OutputView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimerEvent>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "window/clipboard/ListingClipboard.h"

namespace {

constexpr int kLeftMargin = 4;
constexpr int kTopMargin = 2;
constexpr int kTabColumns = 8;           // a TAB stop every 8 average character widths
constexpr int kAutoScrollInterval = 50;  // ms between steps while a drag is outside
constexpr int kColumnGapSpaces = 2;      // between a column's widest field and the next column
// How long one round of measuring new lines' fields may hold the GUI thread.
constexpr qint64 kMeasureBudgetNs = 8'000'000;
// Address space kept back for the boxes shown once memory has run out.
constexpr std::size_t kReserveBytes = 8 * 1024 * 1024;

int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

QScrollBar& vbar(const QAbstractScrollArea& area) { return *area.verticalScrollBar(); }
QScrollBar& hbar(const QAbstractScrollArea& area) { return *area.horizontalScrollBar(); }

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    restoreReserve();

    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    // Both scroll bars always show (disabled while there is nothing to scroll), so
    // the text area keeps its size as lines arrive.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    updateMetrics();
    updateScrollBars();
}

OutputView::~OutputView() = default;

// ---- Storage ----

void OutputView::appendLine(std::string_view utf8Line) {
    store_.append(utf8Line);
    linesAdded();
}

void OutputView::appendLines(tavrin::LineStore&& batch) {
    // A listing's tick often brings nothing: no display update for it.
    if (batch.lineCount() == 0) return;
    store_.appendAll(std::move(batch));
    linesAdded();
}

void OutputView::linesAdded() {
    scheduleDisplayUpdate();
    if (!measurePosted_) {
        measurePosted_ = true;
        QMetaObject::invokeMethod(this, &OutputView::measureLines, Qt::QueuedConnection);
    }
    emit lineCountChanged();
}

bool OutputView::releaseReserve() noexcept {
    const bool held = reserve_ != nullptr;
    reserve_.reset();
    return held;
}

bool OutputView::restoreReserve() noexcept {
    // Untouched pages: address space only, which is what a limit on it runs out of.
    if (!reserve_) reserve_.reset(static_cast<char*>(std::malloc(kReserveBytes)));
    return reserve_ != nullptr;
}

void OutputView::clear() {
    store_.clear();
    columns_.reset();
    measuredLines_ = 0;
    contentWidth_ = 0;
    preferredX_ = -1;
    dragging_ = false;
    autoScrollTimer_.stop();
    setSelection({}, {});
    updateDisplay();
    emit lineCountChanged();
}

QByteArray OutputView::text(std::string_view terminator) const {
    const qsizetype lines = lineCount();
    if (lines == 0) return {};
    const auto termSize = static_cast<qsizetype>(terminator.size());
    QByteArray result(store_.byteCount() + lines * termSize, Qt::Uninitialized);
    char* out = result.data();
    for (qsizetype line = 0; line < lines; ++line) {
        const std::string_view bytes = store_.lineBytes(line);
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
        if (termSize > 0) std::memcpy(out, terminator.data(), terminator.size());
        out += termSize;
    }
    return result;
}

QByteArray OutputView::utf8Text(std::string_view terminator) const {
    return store_.utf8Text({}, endPosition(), terminator, true);
}

// ---- Positions and selection ----

QByteArray OutputView::textBetween(Position from, Position to) const {
    return store_.utf8Text(from, to, "\n", false);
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
    setSelection(start, positionAt(offsetOf(start) + length));
}

QString OutputView::selectedText() const {
    if (!hasSelection()) return {};
    return QString::fromUtf8(textBetween(selectionStart(), selectionEnd()));
}

void OutputView::offerSelection(QClipboard::Mode mode) {
    tavrin::SetClipboardData(
        new tavrin::ListingMimeData(store_.share(), selectionStart(), selectionEnd(), "\n", false),
        mode);
}

void OutputView::copy() {
    if (!hasSelection()) return;
    offerSelection(QClipboard::Clipboard);
}

void OutputView::offerMouseSelection() {
    if (!hasSelection() || !QGuiApplication::clipboard()->supportsSelection()) return;
    offerSelection(QClipboard::Selection);
}

void OutputView::setSelection(Position anchor, Position caret) {
    anchor = clampedPosition(anchor);
    caret = clampedPosition(caret);
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selectionEvent(this, toInt(offsetOf(selectionStart())),
                                                     toInt(offsetOf(selectionEnd())));
        selectionEvent.setCursorPosition(toInt(offsetOf(caret_)));
        QAccessible::updateAccessibility(&selectionEvent);
    }
}

void OutputView::moveCaret(Position caret, bool keepAnchor) {
    setSelection(keepAnchor ? anchor_ : caret, caret);
    ensureCaretVisible();
}

// ---- Layout and geometry ----

void OutputView::layOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);  // past the last column measured
    const std::vector<qreal> stops = columns_.tabPositions();
    option.setTabArray(QList<qreal>(stops.begin(), stops.end()));
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

void OutputView::updateMetrics() {
    const QFontMetricsF metrics(font(), viewport());
    lineHeight_ = std::max(1, qCeil(metrics.height()));
    const qreal average = metrics.averageCharWidth() > 0 ? metrics.averageCharWidth() : 8;
    tabStop_ = kTabColumns * average;
    vbar(*this).setSingleStep(1);
    hbar(*this).setSingleStep(std::max(1, qRound(2 * average)));

    std::array<qreal, 128> advances{};
    for (int c = 0x20; c < 0x7F; ++c)
        advances[std::size_t(c)] = metrics.horizontalAdvance(QChar(c));
    // A glyph beyond ASCII is taken to be at most 1.5 em wide: 0.75 em a UTF-8 byte.
    fieldWidths_ = std::make_unique<tavrin::FieldWidths>(
        advances, 0.75 * metrics.height(),
        [metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); });
    columns_.setGap(kColumnGapSpaces * metrics.horizontalAdvance(QLatin1Char(' ')));
}

void OutputView::measureLines() {
    measurePosted_ = false;
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    const qsizetype lines = lineCount();
    while (measuredLines_ < lines) {
        // A few thousand lines between looks at the clock.
        const qsizetype to = std::min(lines, measuredLines_ + 4096);
        store_.forEachRun(measuredLines_, to, [&](const tavrin::LineStore::LineRun& run) {
            for (qsizetype i = 0; i < run.lineCount; ++i)
                moved |= fieldWidths_->noteLine(run.line(i), run.ascii, columns_);
            return true;
        });
        measuredLines_ = to;
        if (clock.nsecsElapsed() > kMeasureBudgetNs) break;
    }
    if (moved) columnsChanged();
    if (measuredLines_ < lineCount() && !measurePosted_) {
        measurePosted_ = true;
        QMetaObject::invokeMethod(this, &OutputView::measureLines, Qt::QueuedConnection);
    }
}

void OutputView::checkColumns(const tavrin::DisplayLine& shown, const QTextLine& line) {
    // A field laid out wider than measured (kerning, a fallback font) pushes its TAB
    // past the next stop: measure it with the font itself and widen its column.
    const std::vector<qreal> stops = columns_.tabPositions();
    bool moved = false;
    for (std::size_t i = 0; i < shown.tabs.size() && i < stops.size(); ++i) {
        const qreal next = line.cursorToX(shown.toDisplay(shown.tabs[i] + 1));
        if (next <= stops[i] + 0.5) continue;
        const QFontMetricsF metrics(font(), viewport());
        moved |= columns_.note(
            qsizetype(i), metrics.horizontalAdvance(shown.fieldText(qsizetype(i)).toString()) + 1);
    }
    if (moved) columnsChanged();
}

void OutputView::columnsChanged() {
    contentWidth_ = std::max(contentWidth_, columns_.textWidth());
    updateScrollBars();
    viewport()->update();
}

std::vector<qreal> OutputView::columnStarts() const {
    std::vector<qreal> starts{0};
    const std::vector<qreal> stops = columns_.tabPositions();
    starts.insert(starts.end(), stops.begin(), stops.end());
    return starts;
}

void OutputView::setMarkedText(const QString& text, bool matchCase) {
    if (text == markedText_ && matchCase == markCase_) return;
    markedText_ = text;
    markCase_ = matchCase;
    viewport()->update();
}

QRect OutputView::characterRect(Position position) const {
    if (lineCount() == 0) return {};
    position = clampedPosition(position);
    const tavrin::DisplayLine shown = displayLine(position.line);
    QTextLayout layout(shown.text, font(), viewport());
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
    const int at = shown.toDisplay(position.column);
    const qreal x = line.cursorToX(at);
    const int next = layout.nextCursorPosition(at);
    qreal width = line.cursorToX(next) - x;
    if (next == at) width = QFontMetricsF(font(), viewport()).averageCharWidth();
    return QRect(qFloor(textLeft() + x), lineTop(position.line), qCeil(width), lineHeight_);
}

void OutputView::scheduleDisplayUpdate() {
    displayDirty_ = true;
    if (displayUpdatePosted_) return;
    displayUpdatePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            displayUpdatePosted_ = false;
            if (displayDirty_) updateDisplay(false);
        },
        Qt::QueuedConnection);
}

void OutputView::updateDisplay(bool repaint) {
    displayDirty_ = false;
    contentWidth_ = std::max(contentWidth_, columns_.textWidth());
    updateScrollBars();
    // Lines added below the page leave what it shows as it was: a long listing
    // arrives there, and painting the page again for it would cost the GUI thread
    // a layout of every visible line a few times a second.
    const qsizetype pageEnd = vbar(*this).value() + visibleLineCount() + 1;  // as paintEvent
    if (repaint || displayedLines_ < pageEnd || lineCount() < displayedLines_) viewport()->update();
    displayedLines_ = lineCount();
}

int OutputView::visibleLineCount() const {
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
    return toInt(kTopMargin + (line - vbar(*this).value()) * qsizetype{lineHeight_});
}

qreal OutputView::textLeft() const { return kLeftMargin - hbar(*this).value(); }

OutputView::Position OutputView::positionAtPoint(QPoint point, bool characterUnder) const {
    if (lineCount() == 0) return {};
    const int dy = point.y() - kTopMargin;
    const qsizetype row = dy >= 0 ? dy / lineHeight_ : -((-dy + lineHeight_ - 1) / lineHeight_);
    const qsizetype line = std::clamp<qsizetype>(vbar(*this).value() + row, 0, lineCount() - 1);
    const tavrin::DisplayLine shown = displayLine(line);
    QTextLayout layout(shown.text, font(), viewport());
    layOut(layout);
    const int at = layout.lineAt(0).xToCursor(
        point.x() - textLeft(),
        characterUnder ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return {line, shown.toColumn(at)};
}

qreal OutputView::columnX(Position position) const {
    const tavrin::DisplayLine shown = displayLine(position.line);
    QTextLayout layout(shown.text, font(), viewport());
    layOut(layout);
    return layout.lineAt(0).cursorToX(shown.toDisplay(position.column));
}

void OutputView::noteLineWidth(qreal width) {
    if (width <= contentWidth_) return;
    contentWidth_ = width;
    scheduleDisplayUpdate();
}

void OutputView::ensureCaretVisible() { scrollToPosition(caret_); }

void OutputView::scrollToPosition(Position position) {
    if (displayDirty_) updateDisplay();
    if (lineCount() == 0) return;
    position = clampedPosition(position);
    const tavrin::DisplayLine shown = displayLine(position.line);
    QTextLayout layout(shown.text, font(), viewport());
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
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
    // From the text's left edge.
    const int x = qRound(line.cursorToX(shown.toDisplay(position.column)));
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
        const bool navigation = extra == Qt::NoModifier &&
                                (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                 key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                                 key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                 key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (navigation || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::SelectAll)) {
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
    const qsizetype last = std::min(lineCount(), first + visibleLineCount() + 1);
    const Position selFrom = selectionStart();
    const Position selTo = selectionEnd();
    QTextCharFormat selectedFormat;
    selectedFormat.setBackground(colors.brush(QPalette::Highlight));
    selectedFormat.setForeground(colors.brush(QPalette::HighlightedText));
    const qreal breakWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(QLatin1Char(' '));
    const bool showCaret = hasFocus();
    QTextCharFormat markedFormat;
    markedFormat.setBackground(QColor(0xff, 0xd8, 0x4d));
    markedFormat.setForeground(QColor(Qt::black));

    for (qsizetype line = first; line < last; ++line) {
        const tavrin::DisplayLine shown = displayLine(line);
        QTextLayout layout(shown.text, font(), viewport());
        layOut(layout);
        const QTextLine textLine = layout.lineAt(0);
        const QPointF origin(textLeft(), lineTop(line));

        checkColumns(shown, textLine);
        QList<QTextLayout::FormatRange> selections;
        if (!markedText_.isEmpty()) {
            const QString text = lineText(line);
            const Qt::CaseSensitivity sensitivity =
                markCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
            for (qsizetype at = text.indexOf(markedText_, 0, sensitivity); at >= 0;
                 at = text.indexOf(markedText_, at + markedText_.size(), sensitivity)) {
                const int start = shown.toDisplay(at);
                selections.append(
                    {start, shown.toDisplay(at + markedText_.size()) - start, markedFormat});
            }
        }
        const bool inSelection = hasSelection() && line >= selFrom.line && line <= selTo.line;
        if (inSelection) {
            const qsizetype from = line == selFrom.line ? selFrom.column : 0;
            const qsizetype to = line == selTo.line ? selTo.column : shown.length;
            if (to > from) {
                const int start = shown.toDisplay(from);
                selections.append({start, shown.toDisplay(to) - start, selectedFormat});
            }
            if (line < selTo.line) {
                // The selected line break, shown as a space-wide block after the text.
                painter.fillRect(QRectF(origin.x() + textLine.naturalTextWidth(), origin.y(),
                                        breakWidth, lineHeight_),
                                 colors.brush(QPalette::Highlight));
            }
        }
        layout.draw(&painter, origin, selections, event->rect());
        if (showCaret && line == caret_.line) {
            layout.drawCursor(&painter, origin, shown.toDisplay(caret_.column), 1);
        }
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
        // Widths were measured in the old font: measure every line again.
        contentWidth_ = 0;
        columns_.reset();
        measuredLines_ = 0;
        measureLines();
        updateDisplay();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void OutputView::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    Q_UNUSED(dy);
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
        const tavrin::DisplayLine shown = displayLine(caret.line);
        QTextLayout layout(shown.text, font(), viewport());
        layOut(layout);
        const QTextLayout::CursorMode mode =
            control ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
        if (direction < 0) {
            if (caret.column == 0) {
                return caret.line == 0 ? caret
                                       : Position{caret.line - 1, lineLength(caret.line - 1)};
            }
        } else if (caret.column >= shown.length) {
            return caret.line == lastLine ? caret : Position{caret.line + 1, 0};
        }
        // Step in the laid-out text until the column changes: the isolate marks
        // around each field are no places of their own.
        int at = shown.toDisplay(caret.column);
        qsizetype column = caret.column;
        while (column == caret.column) {
            const int next = direction < 0 ? layout.previousCursorPosition(at, mode)
                                           : layout.nextCursorPosition(at, mode);
            if (next == at) break;
            at = next;
            column = shown.toColumn(at);
        }
        return {caret.line, column};
    };
    // Vertical moves keep the x where they started.
    auto verticalMove = [&](qsizetype lines) -> Position {
        if (preferredX_ < 0) preferredX_ = columnX(caret);
        const qsizetype target = caret.line + lines;
        if (target < 0) return {0, 0};
        if (target > lastLine) return endPosition();
        const tavrin::DisplayLine shown = displayLine(target);
        QTextLayout layout(shown.text, font(), viewport());
        layOut(layout);
        return {target, shown.toColumn(layout.lineAt(0).xToCursor(preferredX_))};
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
    const bool tripleClick =
        doubleClickTime_.isValid() &&
        doubleClickTime_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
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
    setSelection(event->modifiers().testFlag(Qt::ShiftModifier) ? anchor_ : p, p);
    dragging_ = true;
    dragPoint_ = point;
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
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
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    autoScrollTimer_.stop();
    setSelection(anchor_, positionAtPoint(event->position().toPoint()));
    offerMouseSelection();
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const auto [from, to] = tavrin::WordAround(store_, positionAtPoint(point, true));
    setSelection(from, to);
    dragging_ = false;
    doubleClickTime_.start();
    doubleClickPoint_ = point;
    offerMouseSelection();
}

void OutputView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScrollTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (!dragging_) {
        autoScrollTimer_.stop();
        return;
    }
    const QRect area = viewport()->rect();
    if (dragPoint_.y() < area.top()) vbar(*this).triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.y() > area.bottom()) vbar(*this).triggerAction(QScrollBar::SliderSingleStepAdd);
    if (dragPoint_.x() < area.left()) hbar(*this).triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.x() > area.right()) hbar(*this).triggerAction(QScrollBar::SliderSingleStepAdd);
    setSelection(anchor_, positionAtPoint(dragPoint_));
}

QMenu* OutputView::createContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("outputViewContextMenu"));
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &OutputView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction* selectAllAction = menu->addAction(tr("Select &All"), this, &OutputView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(endPosition() != Position{});
    menu->addSeparator();
    // The view's own actions (what the window does with the listing) follow.
    bool separated = false;
    for (QAction* action : actions()) {
        if (action->text().isEmpty() || !action->isVisible()) continue;
        if (!separated) menu->addSeparator();
        separated = true;
        menu->addAction(action);
    }
    return menu;
}

void OutputView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OutputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void OutputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
