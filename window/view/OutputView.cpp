/*
 * Shows the listing's lines with a selection, a caret and marked matches. Lines go into store_,
 * and each addition leads to two queued calls, one measuring fields in slices and one refreshing
 * the scroll bars, so many additions share one refresh. The vertical scroll bar counts lines and
 * the horizontal one pixels; lineTop, textLeft and positionAtPoint convert between these and the
 * viewport. Lines are laid out through shown_ when they are painted or scrolled to. Keys and mouse
 * gestures both end in setSelection, which clamps positions to the lines there are.
 */
#include "window/view/OutputView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimerEvent>
#include <QToolTip>
#include <QtMath>
#include <limits>
#include <optional>

#include "window/clipboard/ListingClipboard.h"
#include "window/view/CaretMoves.h"
#include "window/view/LinePainter.h"
#include "window/view/MouseSelection.h"

namespace {

constexpr int kLeftMargin = tavrin::kListingLeftMargin;
constexpr int kTopMargin = 2;
// How long one round of measuring new lines' fields may hold the GUI thread.
constexpr qint64 kMeasureBudgetNs = 8'000'000;
// Address space kept back for the boxes shown once memory has run out.
constexpr std::size_t kReserveBytes = 8 * 1024 * 1024;

// Scroll bars and accessibility events take an int while lines and offsets are qsizetype. A value
// out of range sticks at the limit instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

QScrollBar& vbar(const QAbstractScrollArea& area) { return *area.verticalScrollBar(); }
QScrollBar& hbar(const QAbstractScrollArea& area) { return *area.horizontalScrollBar(); }

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent), reserve_(kReserveBytes) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    // Both scroll bars always show (disabled while there is nothing to scroll), so
    // the text area keeps its size as lines arrive.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    header_ = new tavrin::ColumnHeader(shown_, this);
    mouse_ = new tavrin::MouseSelection(this, [this] { offerMouseSelection(); });
    connect(header_, &tavrin::ColumnHeader::reshaped, this, &OutputView::columnsReshaped);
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
    // A thousand lines appended before the event loop runs again post one measuring call, though
    // lineCountChanged is emitted for each append.
    if (!measurePosted_) {
        measurePosted_ = true;
        QMetaObject::invokeMethod(this, &OutputView::measureLines, Qt::QueuedConnection);
    }
    emit lineCountChanged();
}

void OutputView::clear() {
    store_.clear();
    shown_.forget();
    contentWidth_ = 0;
    preferredX_ = -1;
    // A drag still under way would otherwise go on selecting, by its timer, in the lines of the
    // next listing.
    mouse_->stop();
    setSelection({}, {});
    updateDisplay();
    emit lineCountChanged();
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

// Keeps the start and moves the end. The start becomes the anchor, so a selection made backwards
// turns forwards; a length of zero or less leaves just the caret there.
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
    // The clipboard data gets a share of the lines and the two ends of the selection, not a
    // finished text as selectedText builds.
    tavrin::SetClipboardData(
        new tavrin::ListingMimeData(store_.share(), selectionStart(), selectionEnd(), "\n", false),
        mode);
}

void OutputView::copy() {
    if (!hasSelection()) return;
    offerSelection(QClipboard::Clipboard);
}

void OutputView::offerMouseSelection() {
    // Where the platform has no separate mouse selection nothing is offered, and the ordinary
    // clipboard is left alone. A plain click selects nothing and so offers nothing either.
    if (!hasSelection() || !QGuiApplication::clipboard()->supportsSelection()) return;
    offerSelection(QClipboard::Selection);
}

void OutputView::setSelection(Position anchor, Position caret) {
    // Clamped before the comparison, so a request beyond the end that lands where the selection
    // already is causes no repaint and no event.
    anchor = clampedPosition(anchor);
    caret = clampedPosition(caret);
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    viewport()->update();
    // The offsets are worked out only while an assistive program is listening.
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selectionEvent(this, toInt(offsetOf(selectionStart())),
                                                     toInt(offsetOf(selectionEnd())));
        selectionEvent.setCursorPosition(toInt(offsetOf(caret_)));
        QAccessible::updateAccessibility(&selectionEvent);
    }
}

void OutputView::moveCaret(Position caret, bool keepAnchor) {
    // Without keepAnchor the anchor goes along with the caret, which drops the selection.
    setSelection(keepAnchor ? anchor_ : caret, caret);
    ensureCaretVisible();
}

// ---- Layout and geometry ----

void OutputView::updateMetrics() {
    shown_.setFont(font(), viewport());
    vbar(*this).setSingleStep(1);
    // Two average characters a step, and at least one pixel: a width of 7.2 gives 14.
    hbar(*this).setSingleStep(std::max(1, qRound(2 * shown_.averageCharWidth())));
}

void OutputView::measureLines() {
    measurePosted_ = false;
    if (shown_.measure(store_, kMeasureBudgetNs)) columnsChanged();
    // One slice measures for a limited time. The rest goes back through the event loop, so input
    // and painting get their turn between slices.
    if (!shown_.measuredAll(store_) && !measurePosted_) {
        measurePosted_ = true;
        QMetaObject::invokeMethod(this, &OutputView::measureLines, Qt::QueuedConnection);
    }
}

void OutputView::columnsChanged() {
    // Only grows here, which keeps a greater width that painting reported through noteLineWidth.
    // columnsReshaped replaces the value instead.
    contentWidth_ = std::max(contentWidth_, shown_.textWidth());
    updateScrollBars();
    viewport()->update();
    header_->update();  // its sections are the columns' places
}

void OutputView::columnsReshaped() {
    // A narrowed column makes the text narrower too.
    contentWidth_ = shown_.textWidth();
    placeHeader();
    updateScrollBars();
    viewport()->update();
}

void OutputView::placeHeader() {
    const int height = header_->isActive() ? header_->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    // Read after the margins are set, since they move the viewport down; the header then fills the
    // strip just above it.
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.x(), area.y() - height, area.width(), height);
}

std::vector<qreal> OutputView::columnStarts() const { return shown_.columnStarts(); }

void OutputView::setMarkedText(const QString& text, bool matchCase) {
    if (text == markedText_ && matchCase == markCase_) return;
    markedText_ = text;
    markCase_ = matchCase;
    viewport()->update();
}

QRect OutputView::characterRect(Position position) const {
    if (lineCount() == 0) return {};
    position = clampedPosition(position);
    QTextLayout layout;
    const tavrin::DisplayLine shown = shown_.layOutLine(store_, position.line, layout);
    const QTextLine line = layout.lineAt(0);
    const int at = shown.toDisplay(position.column);
    const qreal x = line.cursorToX(at);
    const int next = layout.nextCursorPosition(at);
    qreal width = line.cursorToX(next) - x;
    // At the end of the line there is no next cursor place and the width would be 0, so an average
    // character stands in.
    if (next == at) width = shown_.averageCharWidth();
    // The first field is painted at the left margin whatever the horizontal scrolling while the
    // name column is frozen, so its rectangle must not move with textLeft().
    const bool frozen = header_->frozenWidth() > 0 && shown.fieldOf(position.column) == 0;
    return QRect(qFloor((frozen ? kLeftMargin : textLeft()) + x), lineTop(position.line),
                 qCeil(width), shown_.lineHeight());
}

void OutputView::scheduleDisplayUpdate() {
    // Two flags, because the update may be done before the queued call arrives: scrollToPosition
    // does it at once and clears displayDirty_, and the queued call then finds nothing to do.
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
    contentWidth_ = std::max(contentWidth_, shown_.textWidth());
    updateScrollBars();
    // Lines added below the page leave what it shows as it was: a long listing
    // arrives there, and painting the page again for it would cost the GUI thread
    // a layout of every visible line a few times a second.
    const qsizetype pageEnd = vbar(*this).value() + visibleLineCount() + 1;  // as paintEvent
    if (repaint || displayedLines_ < pageEnd || lineCount() < displayedLines_) viewport()->update();
    displayedLines_ = lineCount();
}

int OutputView::visibleLineCount() const {
    // Counts whole lines, and at least one, so that a viewport lower than a line still gives a
    // usable page step.
    return std::max(1, (viewport()->height() - kTopMargin) / shown_.lineHeight());
}

void OutputView::updateScrollBars() {
    const int visible = visibleLineCount();
    const qsizetype lines = lineCount();
    // The value is the line at the top. With 100 lines and 25 visible it ends at 75, which puts
    // the last line at the bottom.
    vbar(*this).setRange(0, toInt(std::max<qsizetype>(0, lines - visible)));
    vbar(*this).setPageStep(visible);
    const int width = qCeil(contentWidth_) + 2 * kLeftMargin + 1;  // + 1 for the caret
    const int viewWidth = viewport()->width();
    hbar(*this).setRange(0, std::max(0, width - viewWidth));
    hbar(*this).setPageStep(std::max(1, viewWidth));
}

int OutputView::lineTop(qsizetype line) const {
    // Multiplied as qsizetype and clamped afterwards, since a line far off the page could overflow
    // an int in pixels. Lines above the page get a negative top.
    return toInt(kTopMargin + (line - vbar(*this).value()) * qsizetype{shown_.lineHeight()});
}

qreal OutputView::textLeft() const { return kLeftMargin - hbar(*this).value(); }

OutputView::Position OutputView::positionAtPoint(QPoint point, bool characterUnder) const {
    if (lineCount() == 0) return {};
    const int dy = point.y() - kTopMargin;
    const int height = shown_.lineHeight();
    // Division rounds towards zero, so rows above the first are rounded away from it by hand: with
    // a height of 16, dy of -1 and -16 both give row -1, and -17 gives -2.
    const qsizetype row = dy >= 0 ? dy / height : -((-dy + height - 1) / height);
    // A point above or below all lines takes the first or the last line, which a drag outside the
    // viewport relies on.
    const qsizetype line = std::clamp<qsizetype>(vbar(*this).value() + row, 0, lineCount() - 1);
    // Within the frozen strip the text is not scrolled, so x is taken from the left margin there,
    // matching how paintEvent draws it.
    const bool frozen = point.x() < header_->frozenWidth();
    return {line, shown_.columnAt(store_, line, point.x() - (frozen ? kLeftMargin : textLeft()),
                                  characterUnder ? QTextLine::CursorOnCharacter
                                                 : QTextLine::CursorBetweenCharacters)};
}

void OutputView::noteLineWidth(qreal width) {
    if (width <= contentWidth_) return;
    contentWidth_ = width;
    // Called while painting, so the scroll bars are brought up to date later from the event loop.
    scheduleDisplayUpdate();
}

void OutputView::ensureCaretVisible() { scrollToPosition(caret_); }

void OutputView::scrollToPosition(Position position) {
    // Lines just added are not in the scroll bar's range yet, and setValue would stop at the old
    // end. LineFilter::clearFilter, for one, appends every line and scrolls straight after.
    if (displayDirty_) updateDisplay();
    if (lineCount() == 0) return;
    position = clampedPosition(position);
    QTextLayout layout;
    const tavrin::DisplayLine shown = shown_.layOutLine(store_, position.line, layout);
    const QTextLine line = layout.lineAt(0);
    // Likewise for the width: this line may be wider than any measured so far, and the horizontal
    // range must reach its end.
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
    // The frozen name column is always in sight, and hides what is scrolled under it.
    const int covered = qCeil(header_->frozenWidthScrolled());
    if (covered > 0 && shown.fieldOf(position.column) == 0) return;
    // From the text's left edge.
    const int x = qRound(line.cursorToX(shown.toDisplay(position.column)));
    // The widest x in sight: both margins are taken off, and one pixel for the caret.
    const int width = viewport()->width() - 2 * kLeftMargin - 1;
    // The strip covers its width less the left margin, as the text starts after that margin. With
    // a margin of 4, a strip of 104 and the value at 250, x = 300 lies hidden; the value becomes
    // 200 and x shows right at the strip's edge.
    if (x < horizontal.value() + std::max(0, covered - kLeftMargin)) {
        horizontal.setValue(std::max(0, x - std::max(0, covered - kLeftMargin)));
    } else if (x > horizontal.value() + width) {
        horizontal.setValue(x - width);
    }
}

// ---- Events ----

bool OutputView::event(QEvent* event) {
    // Keep the keys the view acts on from being taken by window shortcuts while it
    // has the focus.
    if (event->type() == QEvent::ShortcutOverride &&
        tavrin::IsViewKey(*static_cast<QKeyEvent*>(event))) {
        // Once this is accepted, Qt sends the key on as an ordinary press, which reaches
        // keyPressEvent.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void OutputView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    tavrin::LinePaint paint(palette(), shown_.spaceWidth(), shown_.lineHeight());
    paint.ascent = shown_.ascent();
    paint.selected = hasSelection();
    paint.from = selectionStart();
    paint.to = selectionEnd();
    paint.marked = markedText_;
    paint.markCase = markCase_;
    paint.caret = caret_;
    paint.showCaret = hasFocus();

    const qsizetype first = vbar(*this).value();
    // One line more than fit whole, for the one partly visible at the bottom.
    const qsizetype last = std::min(lineCount(), first + visibleLineCount() + 1);
    // Scrolled right, the name column is painted at the left edge (its strip), the
    // rest beside it.
    const qreal frozen = header_->frozenWidth();
    const QRectF strip(0, 0, frozen, viewport()->height());
    const QRectF rest(frozen, 0, viewport()->width() - frozen, viewport()->height());
    for (qsizetype line = first; line < last; ++line) {
        QTextLayout layout;
        // The last two arguments are the stretch of text in sight, changed from viewport x to text
        // x by taking off textLeft().
        const tavrin::DisplayLine shown = shown_.layOutLine(
            store_, line, layout, frozen - textLeft(), viewport()->width() - textLeft());
        // Laying out a line can change the columns in the middle of a paint. Lines already drawn
        // have the old places, and columnsChanged asks for the repaint that puts them right.
        if (shown_.check(shown, layout.lineAt(0))) columnsChanged();
        const QString text = lineText(line);
        if (frozen > 0) painter.setClipRect(rest);
        tavrin::PaintLine(painter, layout, shown, text, line, QPointF(textLeft(), lineTop(line)),
                          paint, event->rect());
        noteLineWidth(layout.lineAt(0).naturalTextWidth());
        if (frozen <= 0) continue;
        painter.setClipRect(strip);
        // The same layout is drawn a second time, unscrolled and clipped to the strip, so only the
        // name column shows from it. The first pass was kept out of the strip by its own clip.
        tavrin::PaintLine(painter, layout, shown, text, line, QPointF(kLeftMargin, lineTop(line)),
                          paint, strip.toAlignedRect());
    }
    painter.setClipping(false);
    if (frozen > 0) tavrin::PaintFrozenEdge(painter, frozen, viewport()->height(), palette());
}

bool OutputView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip || lineCount() == 0)
        return QAbstractScrollArea::viewportEvent(event);
    // A field cut short on screen is shown whole.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString field = shown_.elidedField(store_, positionAtPoint(help->pos(), true));
    if (field.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), field, viewport());
    return true;
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The header goes first: its height is taken from the viewport, and updateScrollBars counts
    // the lines that fit in what is left.
    placeHeader();
    header_->viewWidthChanged(viewport()->width());
    updateScrollBars();
}

void OutputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Widths were measured in the old font: measure every line again.
        updateMetrics();
        // columnsChanged never lowers the width, so a smaller font would keep the old range
        // without this. The first slice of measuring then runs at once, and any rest is posted.
        contentWidth_ = 0;
        measureLines();
        updateDisplay();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void OutputView::scrollContentsBy(int, int) {
    // The whole viewport is painted again: the frozen column stays in place while the rest moves,
    // so shifting the old pixels would not do.
    viewport()->update();
    header_->update();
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
    const std::optional<tavrin::CaretMove> move = tavrin::MoveForKey(
        event->key(), event->modifiers().testFlag(Qt::ControlModifier), clampedPosition(caret_),
        store_, shown_, visibleLineCount(), preferredX_);
    if (!move) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Page Up and Down: the view moves by the same page, so the caret keeps its
    // place on screen.
    if (move->scroll != 0) vbar(*this).setValue(vbar(*this).value() + move->scroll);
    // Comes after the scrolling, so ensureCaretVisible finds the target on the new page and need
    // not scroll further.
    moveCaret(move->target, event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    // A right press keeps the selection for the context menu.
    if (event->button() != Qt::LeftButton) return event->accept();
    preferredX_ = -1;
    mouse_->press(*event);
}

void OutputView::mouseMoveEvent(QMouseEvent* event) { mouse_->move(*event); }

void OutputView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button does not end a drag made with the left one.
    if (event->button() == Qt::LeftButton) mouse_->release(*event);
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mouse_->doubleClick(*event);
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
    // Off for an empty listing and also for a single empty line, where the end is the start and
    // there is nothing to select.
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
    // popup returns at once, so the menu has to outlive this call. Without the attribute each one
    // would stay a child of the view until the view itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OutputView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only while the view has the focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
}

void OutputView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
