// A call posted to the event queue of its owner's thread, at most once at a time:
// posting it again while it waits does nothing. Posted, not timed: it runs as soon
// as the events before it are handled, where a timer would wait for the event
// loop's next round of timers. The slices of the find bar and of the line filter
// go this way.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

class PostedCall {
  public:
    // `call` runs on `owner`'s thread, never after `owner` is gone.
    PostedCall(QObject* owner, std::function<void()> call)
        : owner_(owner), call_(std::move(call)) {}

    void post() {
        if (posted_) return;
        posted_ = true;
        QMetaObject::invokeMethod(
            owner_,
            [this] {
                posted_ = false;
                call_();
            },
            Qt::QueuedConnection);
    }

  private:
    QObject* owner_;
    std::function<void()> call_;
    bool posted_ = false;
};
