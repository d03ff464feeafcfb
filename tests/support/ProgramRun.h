// The one way tests run a program of this project (tavrin-list, mostly) and read
// what it did, with what the kinds of test need: its environment and start folder,
// its standard streams, resource limits, an unprivileged user, SIGPIPE ignored as
// some parents leave it, and a watchdog.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::test {

// Where standard output or error goes, beside a descriptor of the test's (>= 0).
inline constexpr int kCaptured = -1;  // kept in the result (`out`, `err`)
inline constexpr int kClosed = -2;    // closed when the program starts

inline constexpr uid_t kNobody = 65534;  // the user and group of unprivileged runs

// A user id that owns no process on the machine at this moment (by the "Uid:" line
// of every /proc/*/status), for a run under a limit on processes: the kernel counts
// every process of the user against RLIMIT_NPROC, so one of nobody's elsewhere would
// move the limit. It comes from 65520-65533, which Debian reserves and systemd leaves
// unused, so no account has it (none is needed). Throws std::system_error when /proc
// cannot be read or each of those has a process.
uid_t UidWithoutProcesses();

struct ProgramRun {
    std::string program;                 // the file to run
    std::vector<std::string> arguments;  // without the program's name
    std::vector<std::string> env;        // NAME=VALUE, replacing or adding to the test's own
    std::string cwd;                     // the folder it starts in, when given
    std::string stdinPath;               // standard input from this file...
    std::optional<int> stdinFd;          // ...or from this descriptor of the test's; else
                                         // /dev/null
    int stdoutFd = kCaptured;            // kCaptured, kClosed or a descriptor...
    std::string stdoutPath;              // ...or this file (made or emptied), when given
    int stderrFd = kCaptured;            // kCaptured, kClosed or a descriptor
    bool unprivileged = false;           // run as `user` (group nobody) when the test is root
    // The user of an unprivileged run; when none, nobody, or with `processes` set
    // UidWithoutProcesses() (a test that prepares files for it sets the same here).
    std::optional<uid_t> user;
    std::optional<rlim_t> addressSpace;  // RLIMIT_AS
    std::optional<rlim_t> processes;     // RLIMIT_NPROC (binds an unprivileged user only)
    std::optional<rlim_t> openFiles;     // RLIMIT_NOFILE, as `ulimit -n` sets it
    std::optional<rlim_t> stackBytes;    // RLIMIT_STACK's soft limit: also each thread's stack
    std::optional<int> processors;       // runs on the first this many of the test's processors
    bool standardStreamsOnly = false;    // every other descriptor closed when it starts
    bool ignoreSigpipe = false;          // started with SIGPIPE ignored
    // Runs in the new process just before the program (after the folder and the
    // streams are set, before the user changes); returning false ends it with 125.
    std::function<bool()> beforeStart;
    unsigned watchdogSeconds = 120;  // SIGALRM ends a program that runs longer
};

// What a run left. A process that could not be set up ends with 125, one whose
// program could not be started with 127.
struct ProgramResult {
    int status = -1;       // exit code, or 128 + signal
    int waitStatus = 0;    // as waitpid gave it (WIFSIGNALED and friends)
    std::string out, err;  // the captured streams
    // The most memory the process held at once (ru_maxrss), in KiB: at least what
    // the test held when it started it, which the process shared until its exec.
    long peakRssKiB = 0;
};

// A program started and not yet waited for; the destructor waits for it.
class StartedProgram {
  public:
    // Throws std::system_error when no process can be made.
    explicit StartedProgram(const ProgramRun& run);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The result once the program has ended; none while it runs.
    std::optional<ProgramResult> poll();
    // Waits for the program to end.
    ProgramResult finish();

  private:
    ProgramResult collect(int waitStatus, const rusage& usage);

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;  // memory files of the captured streams
    std::optional<ProgramResult> result_;
};

// Runs the program to its end.
ProgramResult RunProgram(const ProgramRun& run);

}  // namespace tavrin::test
