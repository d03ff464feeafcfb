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
// After StopOnSignals (cli/SignalStop.h), SIGINT and SIGTERM end the run after the
// lines made so far are written, returning 128 + the signal.
int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) noexcept;

// The program: sets the process up (the user's locale and catalogue, SIGPIPE's
// default action, the signal stop) and runs the command on standard output and
// standard error. Returns the exit status.
int RunListProgram(int argc, char** argv) noexcept;

}  // namespace tavrin
