#include "window/form/ScreenFit.h"

#include <algorithm>

namespace tavrin {
namespace {

// One axis: start and length placed in [areaStart, areaStart + areaLength).
void fitAxis(int& start, int& length, int areaStart, int areaLength, int minimum) {
    length = std::max(std::min(length, areaLength), std::min(minimum, length));
    const int latest = areaStart + areaLength - length;
    start = latest < areaStart ? areaStart : std::clamp(start, areaStart, latest);
}

}  // namespace

QRect FitOnScreen(const QRect& frame, const QRect& available, const QSize& minimum) {
    if (available.isEmpty() || available.contains(frame)) return frame;
    int x = frame.x();
    int y = frame.y();
    int width = frame.width();
    int height = frame.height();
    fitAxis(x, width, available.x(), available.width(), minimum.width());
    fitAxis(y, height, available.y(), available.height(), minimum.height());
    return {x, y, width, height};
}

}  // namespace tavrin
