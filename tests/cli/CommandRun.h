// How a test starts tavrin-list and reads what it did.
#pragma once

#include <string>
#include <vector>

namespace tavrin::test {

// What a run of tavrin-list left.
struct Result {
    int status = -1;  // exit code, or 128 + signal
    std::string out, err;
};

// How the run is started.
struct RunSetup {
    std::vector<std::string> env;      // replace (or add to) the test's own environment
    std::string cwd;                   // the current folder to start in, when given
    const char* stdoutPath = nullptr;  // standard output opened from this path...
    int stdoutFd = -1;                 // ...or this descriptor; else captured in `out`
    const char* stdinPath = nullptr;   // standard input opened from this path, when given
};

// Runs the tavrin-list under test (TAVRIN_LIST_PATH) with `args` and waits for it.
Result RunList(const std::vector<std::string>& args, const RunSetup& setup = {});

// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The lines of `text` (split at newlines), sorted.
std::vector<std::string> SortedLines(const std::string& text);

// `text` with every `key` replaced by `value`.
std::string Replace(std::string text, const std::string& key, const std::string& value);

// The path with links resolved (`path` itself when that fails).
std::string RealPath(const std::string& path);

}  // namespace tavrin::test
