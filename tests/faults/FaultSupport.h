// Helpers shared by the fault tests: sinks and observers that record a walk,
// walks run in a watched child process (so that a hang or a crash fails one test
// instead of the whole run), very deep trees made and removed by descriptor, and
// runs of the tavrin-list program.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lister/request/ListingRequest.h"
#include "lister/walk/ListFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {

using test::CollectingSink;
using test::kClosed;
using test::MakeChain;
using test::ProgramResult;
using test::ProgramRun;
using test::RecordingObserver;
using test::RemoveTree;
using test::Report;
using test::RunProgram;
using test::ScriptedEnumeration;
using test::StartedProgram;

// How a watched child process is set up before its body runs.
struct ChildSetup {
    unsigned watchdogSeconds = 60;        // SIGALRM ends a child that runs longer
    bool unprivileged = false;            // drop to nobody when running as root
    std::optional<rlim_t> openFileLimit;  // RLIMIT_NOFILE for the child
};

// What a child process left behind.
struct ChildOutcome {
    int status = 0;      // exit code, or 128 + signal
    std::string output;  // what the body wrote to its output descriptor
};

// Runs `body(outFd)` in a child process; whatever it writes to outFd comes back in
// `output` (kept in a memory file, so a large output cannot block the child). The
// child exits 0 when the body returns, 3 when it throws.
ChildOutcome RunInChild(const ChildSetup& setup, const std::function<void(int outFd)>& body);

// The result of a walk run in a child.
struct WalkOutcome {
    int status = 0;
    std::vector<std::string> lines;
    std::vector<Report> reports;
    std::string diagnostics;  // anything else the child said (an exception's text)
};

// Runs `walk` in a watched child, with a sink and an observer that bring the lines
// and the reports back.
using WalkBody = std::function<void(LineSink& sink, WalkObserver& observer)>;
WalkOutcome WalkInChild(const ChildSetup& setup, const WalkBody& walk);

// Walks `request` over the real file system in a watched child.
WalkOutcome WalkInChild(const ListingRequest& request, const ChildSetup& setup,
                        WalkLimits limits = {});

// Describes a child status for assertion messages ("exit 3", "signal 14 (Alarm clock)").
std::string DescribeStatus(int status);

// Writes all of `data` to `fd` (throws on failure).
void WriteAll(int fd, std::string_view data);

// Reads `fd` from its start to its end.
std::string ReadWholeFile(int fd);

// A descriptor this object owns: closed by the destructor, so that an assertion
// that ends a test early leaks none. get() is negative when the open failed.
class OwnedFd {
  public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// An anonymous memory file (closed by the destructor).
class MemoryFile {
  public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }
    std::string contents() const { return ReadWholeFile(fd_); }

  private:
    int fd_;
};

// A walk of the files and folders of `folder` and of every folder below it, each
// line with its full path and size (the lines ExpectedLine describes).
ListingRequest WalkWithPathAndSize(const std::string& folder);

// Splits a listing line into its TAB-separated fields.
std::vector<std::string_view> SplitFields(std::string_view line);

// The line that a listing with the full-path and size columns gives for `item`, a
// path relative to `root`: "PATH/" for a folder (size "-"), "PATH|SIZE" for a file.
// SIZE "*" stands for any size (see Comparable).
std::string ExpectedLine(const std::string& root, std::string_view item);

// `actual` and `expected` lines put in a comparable form: sorted (the order within
// a folder is the file system's), and with the size of every actual line whose
// expected line has size "*" replaced by "*".
std::pair<std::vector<std::string>, std::vector<std::string>> Comparable(
    std::vector<std::string> actual, std::vector<std::string> expected);

// The tavrin-list program under test.
std::string ListProgramPath();

// A run of that program with `arguments` (see tests/support/ProgramRun.h).
ProgramRun ListRun(std::vector<std::string> arguments);

}  // namespace tavrin::faults
