// The ways the program is ended from outside that still let it save its settings:
// SIGTERM (the session ending, kill), SIGINT (Ctrl+C in the terminal it was started
// from) and SIGHUP (that terminal closed), each turned into a Qt signal of the event
// loop through a pipe, as a signal handler may do nothing more; and the display
// connection lost, after which the toolkit ends the process itself (X11 with exit(),
// Wayland with _exit() right after its warning).
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tavrin {

class StopSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers of SIGTERM, SIGINT and SIGHUP; each lasts for one signal
    // (a second one of its kind ends the program at once, as by default). Without a
    // pipe (no descriptors left) nothing is installed.
    explicit StopSignals(QObject* parent = nullptr);
    // The default handlers back.
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool installed() const { return notifier_ != nullptr; }

  signals:
    // On the GUI thread, once the event loop runs: `signalNumber` arrived.
    void stopRequested(int signalNumber);

  private:
    void takeSignals();

    QSocketNotifier* notifier_ = nullptr;
};

// Runs `save` (once, on the GUI thread) when the toolkit is about to end the process
// because the display connection was lost; an empty function disarms it. Set it
// once the window is up; disarm it before the program's own end.
void SetDisplayLossSave(std::function<void()> save);

}  // namespace tavrin
