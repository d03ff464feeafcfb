// The tavrin-list command: the lister for scripts and headless machines.
#pragma once

namespace tavrin {

// Exit statuses of the command; with several folders, the worst of them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFolderUnreadable =
    1;  // listing printed; some folder could not be read, or some entry examined
inline constexpr int kExitFailure = 2;  // usage error, a start folder that cannot be used,
                                        // a write error, or memory ran out

// Runs the command with `argv` writing listing lines to `outFd` and messages to
// `errFd`. Returns the exit status. `timeSeparator` is the locale's, read once by
// the caller at start-up. Never throws: running out of memory writes the lines made
// so far, says so and gives kExitFailure. A non-blocking `outFd` is waited for.
// Makes later runs end on SIGINT and SIGTERM after writing the lines made so far,
// returning 128 + the signal (130, 143); a walk held by a file system that does not
// answer gets a second to stop, then the process ends with that status. Call once
// from the main thread before any other thread starts (it blocks both signals).
void StopOnSignals();

int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) noexcept;

}  // namespace tavrin
