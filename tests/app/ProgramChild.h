// The real program's start-up run in a child of a test program: the test program
// runs it when given kRunProgramFlag first, and with kReportWindow set the child
// says on standard output when its window is up.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/Startup.h"
#include "window/form/MainWindow.h"

namespace tavrin::test {

// The test program runs the real start-up in a child when given this first.
inline constexpr char kRunProgramFlag[] = "--run-the-program";
// Set for the child: once its window is up and painted it says so on standard
// output and closes it, as Quit does; set to "stay", it leaves the window open.
inline constexpr char kReportWindow[] = "TAVRIN_TEST_REPORT_WINDOW";
// Set for the child: how its display is lost once its window is up (see
// loseTheDisplayOnceUp).
inline constexpr char kLoseDisplay[] = "TAVRIN_TEST_LOSE_DISPLAY";

namespace child {

// Once the child's event loop runs (from a routine of the application's start):
// waits for the main window to be shown, with `painted` also for it to be painted as
// the screen would, and then runs `then` on it.
inline void whenTheWindowIsUp(bool painted, void (*then)(TtavForm1&)) {
    QMetaObject::invokeMethod(
        qApp,
        [painted, then] {
            auto* poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, qApp, [poll, painted, then] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* window = qobject_cast<TtavForm1*>(widget);
                    if (window == nullptr || !window->isVisible()) continue;
                    if (painted &&
                        (!window->windowHandle() || !window->windowHandle()->isExposed() ||
                         window->grab().isNull()))
                        continue;
                    poll->stop();
                    then(*window);
                    return;
                }
            });
            poll->start(20);
        },
        Qt::QueuedConnection);
}

// Says that the window is up and, unless kReportWindow is "stay", closes it.
inline void reportTheWindowOnceUp() {
    whenTheWindowIsUp(true, [](TtavForm1& window) {
        std::fputs("the window is up\n", stdout);
        std::fflush(stdout);
        if (qgetenv(kReportWindow) != "stay") window.close();
    });
}

// With kLoseDisplay set, once the window is up: a folder typed into the box and, at
// once, the display lost as the toolkit tells it: "x11" warns and exit()s as Qt's
// X11 plugin does, "wayland" warns and _exit()s as its Wayland plugin does, "exit"
// exit()s without a warning.
inline void loseTheDisplayOnceUp() {
    whenTheWindowIsUp(false, [](TtavForm1& window) {
        window.findChild<QLineEdit*>(QStringLiteral("tavDirectoryEdit1"))
            ->setText(QStringLiteral("/typed/just/now"));
        const QByteArray how = qgetenv(kLoseDisplay);
        if (how == "x11") {
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::exit(1);
        }
        if (how == "wayland") {
            qWarning("The Wayland connection broke. Did the Wayland compositor die?");
            std::_Exit(255);
        }
        std::exit(1);
    });
}

}  // namespace child

// In the child (kRunProgramFlag first): the program's own start-up, as if it had been
// started directly, and its exit status; none in the test program itself.
inline std::optional<int> RunProgramChild(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], kRunProgramFlag) != 0) return std::nullopt;
    argv[1] = argv[0];
    int childArgc = argc - 1;
    if (std::getenv(kReportWindow) != nullptr) qAddPreRoutine(child::reportTheWindowOnceUp);
    if (std::getenv(kLoseDisplay) != nullptr) qAddPreRoutine(child::loseTheDisplayOnceUp);
    return RunTavrinUtility(childArgc, argv + 1);
}

}  // namespace tavrin::test
