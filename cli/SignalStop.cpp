#include "cli/SignalStop.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <new>
#include <thread>

#include "cli/OutputSink.h"
#include "lister/thread/WorkerThread.h"

namespace tavrin {
namespace {

struct Interruption {
    sigset_t signals;
    std::stop_source stop;
    std::mutex sinkGuard;              // see BufferedFileSink
    BufferedFileSink* sink = nullptr;  // the run's, while it runs (sinkGuard)
    std::atomic<int> signal{0};
    std::atomic<bool> runEnded{false};
};

// Set once, before any thread starts; never freed (the signal thread may use it
// while the process ends).
Interruption* interruption = nullptr;

constexpr auto kStopGrace = std::chrono::seconds(1);

void waitForSignals() {
    int caught = 0;
    while (sigwait(&interruption->signals, &caught) != 0) {
    }
    interruption->signal = caught;
    interruption->stop.request_stop();
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (interruption->runEnded) return;  // the run writes and returns the status itself
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Held in the kernel: write what was made, unless the writer itself is stuck
    // in a write, and end.
    for (int tries = 0; tries < 50; ++tries) {
        if (interruption->sinkGuard.try_lock()) {
            if (interruption->sink) interruption->sink->writeOut();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(128 + caught);
}

}  // namespace

void StopOnSignals() {
    if (interruption) return;
    Interruption* made = nullptr;
    try {
        made = new Interruption;
    } catch (const std::bad_alloc&) {
        return;  // the signals end the process as before
    }
    sigemptyset(&made->signals);
    sigaddset(&made->signals, SIGINT);
    sigaddset(&made->signals, SIGTERM);
    // Blocked in every thread (the walk's inherit the mask): only sigwait takes them.
    if (pthread_sigmask(SIG_BLOCK, &made->signals, nullptr) != 0) {
        delete made;
        return;
    }
    interruption = made;
    try {
        // Small: an 8 MiB default stack would cost a listing under an address-space
        // limit more than the listing itself.
        WorkerThread(waitForSignals).detach();
    } catch (const std::exception&) {
        // No thread for it: the signals end the process as before.
        pthread_sigmask(SIG_UNBLOCK, &made->signals, nullptr);
        interruption = nullptr;
        delete made;
    }
}

std::stop_token SignalStopToken() {
    return interruption ? interruption->stop.get_token() : std::stop_token();
}

int CaughtSignal() { return interruption ? interruption->signal.load() : 0; }

std::mutex* SignalSinkGuard() { return interruption ? &interruption->sinkGuard : nullptr; }

void SetSignalSink(BufferedFileSink* sink) {
    if (!interruption) return;
    const std::lock_guard lock(interruption->sinkGuard);
    interruption->sink = sink;
}

void SignalRunEnded() {
    if (!interruption) return;
    interruption->runEnded = true;
    SetSignalSink(nullptr);
}

}  // namespace tavrin
