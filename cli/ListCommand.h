// The tavrin-list command: the lister for scripts and headless machines.
#pragma once

namespace tavrin {

// Exit statuses of the command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFolderUnreadable = 1;  // listing printed; some folder could not be read
inline constexpr int kExitFailure = 2;               // usage error, no such folder, or write error

// Runs the command with `argv` writing listing lines to `outFd` and messages to
// `errFd`. Returns the exit status. `timeSeparator` is the locale's, read once by
// the caller at start-up.
int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator);

}  // namespace tavrin
