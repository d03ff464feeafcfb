// How mouse gestures select in the output view: a left press puts the caret at the
// place nearest the pointer (with Shift it extends the selection), a drag selects
// up to the pointer and, outside the view, scrolls on by itself until the pointer
// comes back; a double click selects a word, a third click the whole line. When a
// gesture ends, the selection is offered to other programs.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <functional>

class OutputView;
class QMouseEvent;

namespace tavrin {

class MouseSelection : public QObject {
  public:
    // Selects in `view` (its parent); `offer` offers the selection made.
    MouseSelection(OutputView* view, std::function<void()> offer);

    // The view's left-button events, and its other mouse moves.
    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event);
    // Ends a drag without selecting more (the lines are gone).
    void stop();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    OutputView* view_;
    std::function<void()> offer_;
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScrollTimer_;
    QElapsedTimer doubleClickTime_;
    QPoint doubleClickPoint_;
};

}  // namespace tavrin
