#include "app/ExternalStops.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tavrin {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; -1 while there is none. Written by the handler alone.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void noteStopSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) {
        // A full pipe already holds a signal to act on.
        [[maybe_unused]] const ssize_t wrote = ::write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

// What the display's loss runs, and whether it ran.
std::function<void()>& displayLossSave() {
    static std::function<void()> save;
    return save;
}
QtMessageHandler previousHandler = nullptr;
bool hooksInstalled = false;

bool onGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void runDisplayLossSave() {
    if (!onGuiThread()) return;
    // Once: the save itself may warn, and exit() follows the warning.
    std::function<void()> save = std::exchange(displayLossSave(), nullptr);
    if (save) save();
}

// The toolkit warns before it ends the process on a lost display connection;
// Wayland's end (_exit) leaves no other moment.
void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previousHandler) {
        previousHandler(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

void watchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    passOn(type, context, text);
    if (type == QtWarningMsg && (text.startsWith(QLatin1String("The X11 connection")) ||
                                 text.startsWith(QLatin1String("The Wayland connection"))))
        runDisplayLossSave();
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::takeSignals);
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    for (const int signalNumber : kStopSignals) ::sigaction(signalNumber, &action, nullptr);
}

StopSignals::~StopSignals() {
    if (!notifier_) return;
    for (const int signalNumber : kStopSignals) ::signal(signalNumber, SIG_DFL);
    const int end = writeEnd;
    writeEnd = -1;
    ::close(end);
    ::close(readEnd);
    readEnd = -1;
}

void StopSignals::takeSignals() {
    unsigned char bytes[16];
    const ssize_t got = ::read(readEnd, bytes, sizeof bytes);
    for (ssize_t i = 0; i < got; ++i) emit stopRequested(bytes[i]);
}

void SetDisplayLossSave(std::function<void()> save) {
    displayLossSave() = std::move(save);
    if (hooksInstalled || !displayLossSave()) return;
    hooksInstalled = true;
    previousHandler = qInstallMessageHandler(watchForDisplayLoss);
    // X11's end is exit(): a warning of other words would still come this way.
    std::atexit(runDisplayLossSave);
}

}  // namespace tavrin
