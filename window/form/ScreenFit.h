// Where a window goes so that it is wholly on its screen: where it asked to be,
// moved only as far as needed, and made smaller only where even then it would not
// fit.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tavrin {

// `frame`: the window's wanted outer rectangle; `available`: the screen's area for
// windows; `minimum`: the smallest outer size the window may take. A frame that fits
// comes back unchanged. Otherwise it keeps its size where the screen has room (moved
// in by the least distance), and is made only as much smaller as the screen is
// short, never below `minimum` (then it starts at the screen's top-left).
QRect FitOnScreen(const QRect& frame, const QRect& available, const QSize& minimum);

// Moves `window` onto its screen, and makes it smaller, only as far as needed for
// the whole window, its frame included, to be seen (FitOnScreen); a window that is
// on its screen stays as it is. Before the window is shown its frame is estimated.
void KeepOnScreen(QWidget& window);

}  // namespace tavrin
