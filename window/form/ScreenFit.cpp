#include "window/form/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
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

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Not shown yet: no frame known; a title bar is the usual part of it.
    if (!window.isVisible() && frame.isNull())
        frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect wanted = inner.marginsAdded(frame);
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()).grownBy(frame);
    const QRect fitted = FitOnScreen(wanted, screen->availableGeometry(), minimum);
    if (fitted != wanted) window.setGeometry(fitted.marginsRemoved(frame));
}

}  // namespace tavrin
