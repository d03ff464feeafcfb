// How long the GUI thread's event loop stood still: the longest time between two
// ticks of a 10 ms timer, from the meter's making on (for tests that a window keeps
// answering while work runs elsewhere).
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace tavrin::test {

// The longest stand-still the tests allow the window: 100 ms; five times that in a
// sanitizer build, whose GUI thread does its own work several times slower. A wait
// on the file system (a second a request on the slow share) is longer either way.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kAllowedGapMs = 500;
#else
inline constexpr qint64 kAllowedGapMs = 100;
#endif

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
