/*
 * Turns the view's mouse events into calls of its setSelection. The view keeps the anchor and the
 * caret; kept here are whether a drag is under way, where the pointer last was, and when and where
 * the last double click came. A press starts a drag, moves and timer ticks extend it from the
 * view's anchor, and the release ends it and offers the selection.
 */
#include "window/view/MouseSelection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>

#include "window/view/CaretMoves.h"
#include "window/view/OutputView.h"

namespace tavrin {
namespace {

constexpr int kAutoScrollInterval = 50;  // ms between steps while a drag is outside

}  // namespace

MouseSelection::MouseSelection(OutputView* view, std::function<void()> offer)
    : QObject(view), view_(view), offer_(std::move(offer)) {}

void MouseSelection::press(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    const bool tripleClick =
        doubleClickTime_.isValid() &&
        doubleClickTime_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    // Forgotten after one press, so a fourth click starts over as a plain one.
    doubleClickTime_.invalidate();
    const TextPosition p = view_->positionAtPoint(point);
    if (tripleClick) {
        view_->setSelection({p.line, 0}, {p.line, view_->lines().utf16Length(p.line)});
        // With no drag under way the release returns early and leaves the line selected, so the
        // offer is made here.
        dragging_ = false;
        offer_();
        return;
    }
    const bool extend = event.modifiers().testFlag(Qt::ShiftModifier);
    view_->setSelection(extend ? view_->anchorPosition() : p, p);
    dragging_ = true;
    dragPoint_ = point;
}

void MouseSelection::move(const QMouseEvent& event) {
    if (!dragging_ || !event.buttons().testFlag(Qt::LeftButton)) return;
    dragPoint_ = event.position().toPoint();
    // Outside the viewport the view scrolls on by itself until the pointer comes back.
    if (view_->viewport()->rect().contains(dragPoint_)) {
        autoScrollTimer_.stop();
    } else if (!autoScrollTimer_.isActive()) {
        // Started only when idle: starting it again on each move would keep putting off the next
        // tick.
        autoScrollTimer_.start(kAutoScrollInterval, this);
    }
    view_->setSelection(view_->anchorPosition(), view_->positionAtPoint(dragPoint_));
}

void MouseSelection::release(const QMouseEvent& event) {
    if (!dragging_) return;
    dragging_ = false;
    autoScrollTimer_.stop();
    view_->setSelection(view_->anchorPosition(),
                        view_->positionAtPoint(event.position().toPoint()));
    offer_();
}

void MouseSelection::doubleClick(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    // Asks for the character under the pointer, so the right half of a letter still counts as that
    // letter.
    const auto [from, to] = WordAround(view_->lines(), view_->positionAtPoint(point, true));
    view_->setSelection(from, to);
    dragging_ = false;
    doubleClickTime_.start();
    doubleClickPoint_ = point;
    offer_();
}

void MouseSelection::stop() {
    dragging_ = false;
    autoScrollTimer_.stop();
}

void MouseSelection::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScrollTimer_.timerId()) return;
    if (!dragging_) {
        autoScrollTimer_.stop();
        return;
    }
    QScrollBar& vertical = *view_->verticalScrollBar();
    QScrollBar& horizontal = *view_->horizontalScrollBar();
    const QRect area = view_->viewport()->rect();
    if (dragPoint_.y() < area.top()) vertical.triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.y() > area.bottom()) vertical.triggerAction(QScrollBar::SliderSingleStepAdd);
    if (dragPoint_.x() < area.left()) horizontal.triggerAction(QScrollBar::SliderSingleStepSub);
    if (dragPoint_.x() > area.right()) horizontal.triggerAction(QScrollBar::SliderSingleStepAdd);
    // The pointer may be still, but scrolling has put other text under it.
    view_->setSelection(view_->anchorPosition(), view_->positionAtPoint(dragPoint_));
}

}  // namespace tavrin
