// The application object: names the program and keeps errors that escape an event
// handler from reaching the toolkit's event loop.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

namespace tavrin {

// The application title: the error box's caption and the name the desktop shows.
inline constexpr char kApplicationTitle[] = "Tavrin Utility";
// The reverse-DNS id shared by the desktop entry, the metainfo and the icon files.
inline constexpr char kApplicationId[] = "io.github.tavrin.TavrinUtility";

class TavrinApplication : public QApplication {
  public:
    // Also sets the application's name, version and desktop file name.
    TavrinApplication(int& argc, char** argv);

    // Delivers the event; an exception thrown while handling it is caught here and
    // shown by ReportEscapedError.
    bool notify(QObject* receiver, QEvent* event) override;

    // The error box: a modal box titled kApplicationTitle with `text` and a line
    // saying what the buttons do, OK (go on
    // with the windows as they are) and Cancel (end the process at once with exit
    // code 0, without returning).
    static void ReportEscapedError(const QString& text);
};

// The window icon from the program's resources (all sizes found); a null icon when
// the resources hold none.
QIcon LoadApplicationIcon();

}  // namespace tavrin
