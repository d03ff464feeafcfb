// How long the GUI thread's event loop stood still: the longest time between two
// ticks of a 10 ms timer, from the meter's making on (for tests that a window keeps
// answering while work runs elsewhere).
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace tavrin::test {

class GapMeter {
  public:
    GapMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    // Milliseconds.
    qint64 longest() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

}  // namespace tavrin::test
