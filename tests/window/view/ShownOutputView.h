// A shown output view for the tests of the view: black text on white, in a window
// of its own, and the points and pixels the tests read from it.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "window/view/OutputView.h"

namespace tavrin::test {

using Lines = QList<QByteArray>;

inline void fill(OutputView& view, const Lines& lines) {
    for (const QByteArray& line : lines)
        view.appendLine({line.constData(), std::size_t(line.size())});
}

// A window holding one view, as the main window does, so that nothing gives the view
// the focus but a click.
class Host {
  public:
    Host() : view_(new OutputView(&window_)) {}
    QWidget& window() { return window_; }
    OutputView* get() { return view_; }

  private:
    QWidget window_;
    OutputView* view_;
};

// A view holding `lines`, black text on white, shown offscreen at a fixed size;
// null when its window is not shown.
inline std::unique_ptr<Host> shownView(const Lines& lines, QSize size = {320, 200}) {
    auto host = std::make_unique<Host>();
    OutputView& view = *host->get();
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, Qt::blue);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    view.setPalette(palette);
    view.setGeometry(QRect(QPoint(10, 10), size));
    host->window().resize(size + QSize(20, 20));
    fill(view, lines);
    host->window().show();
    if (!QTest::qWaitForWindowExposed(&host->window())) return nullptr;
    QCoreApplication::processEvents();  // the deferred display update
    return host;
}

// The view's accessible text; null without the view's accessibility factory.
inline QAccessibleTextInterface* textInterface(OutputView& view) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    return accessible == nullptr ? nullptr : accessible->textInterface();
}

// The viewport point at the left edge of the character at `offset` (offsets count
// one character per line break), vertically in the middle of its line.
inline QPoint pointAt(OutputView& view, int offset) {
    const QRect global = textInterface(view)->characterRect(offset);
    const QPoint local = view.viewport()->mapFromGlobal(global.topLeft());
    return {local.x() + 1, local.y() + global.height() / 2};
}

// Pixels dark enough to be black text on white.
inline int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) ++count;
        }
    }
    return count;
}

}  // namespace tavrin::test
