// SIGINT and SIGTERM end a run of the command after the lines made so far are
// written, with 128 + the signal (130, 143). A thread of its own waits for them and
// stops the walk between two entries; a walk held by a file system that does not
// answer gets a second to stop, then that thread writes the lines made so far
// itself and ends the process with that status.
#pragma once

#include <mutex>
#include <stop_token>

namespace tavrin {

class BufferedFileSink;

// Blocks both signals and starts the thread that waits for them. Call once from
// the main thread before any other thread starts. When no thread or memory can be
// had for it, the signals end the process as they would without it.
void StopOnSignals();

// The functions below are harmless, and do nothing, when StopOnSignals was not
// called or could not set up.

// Requested once a signal came; a token that is never requested otherwise.
std::stop_token SignalStopToken();
// The signal that came, 0 while none has.
int CaughtSignal();
// The guard a run's sink holds while its buffer changes (null: none needed).
std::mutex* SignalSinkGuard();
// Names the sink whose buffer the signal thread writes out when the walk does not
// stop in time (null: none).
void SetSignalSink(BufferedFileSink* sink);
// The run has ended: the signal thread no longer touches its sink and leaves the
// exit status to the run.
void SignalRunEnded();

}  // namespace tavrin
