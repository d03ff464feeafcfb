// The application object: names the program and keeps errors that escape an event
// handler from reaching the toolkit's event loop.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>
#include <chrono>

#include "window/dialogs/MessageBoxes.h"

namespace tavrin {

// The reverse-DNS id shared by the desktop entry, the metainfo and the icon files.
inline constexpr char kApplicationId[] = "io.github.tavrin.TavrinUtility";

class TavrinApplication : public QApplication {
  public:
    // Also sets the application's name, version and desktop file name.
    TavrinApplication(int& argc, char** argv);

    // Delivers the event; an exception thrown while handling it is caught here and
    // shown by ReportEscapedError.
    bool notify(QObject* receiver, QEvent* event) override;

    // The error box (ShowErrorBox).
    static void ReportEscapedError(const QString& text);
};

// Makes the toolkit's painting pool one thread that is kept for good, made now
// while the start-up limits were found to allow it: a paint then never waits for a
// thread that cannot be made later. False when that thread did not run within
// `deadline` (the window would freeze on its first big paint).
bool StartPaintingThread(std::chrono::milliseconds deadline);

// What the window icon is made from: the PNGs of the program's resources alone, or
// their scalable drawing first (the toolkit then draws each size from the drawing).
enum class IconSources { kPngs, kDrawingAndPngs };

// The window icon from the program's resources (all sizes found), from the drawing
// where the toolkit can read SVG (its SVG plugin is installed), else from the PNGs;
// a null icon when the resources hold none.
QIcon LoadApplicationIcon();
// The same from the sources given; a drawing the toolkit cannot read adds nothing.
QIcon LoadApplicationIcon(IconSources sources);

}  // namespace tavrin
