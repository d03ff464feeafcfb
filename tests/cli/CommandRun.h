// How a command test starts tavrin-list and reads what it did, and the small text
// helpers those tests share.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace tavrin::test {

// The tavrin-list under test (TAVRIN_LIST_PATH).
std::string ListProgram();

// Runs that tavrin-list with `args` as `setup` says (its program and arguments are
// set here) and waits for it.
ProgramResult RunList(const std::vector<std::string>& args, ProgramRun setup = {});

// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Makes or empties the file `path` and writes `content` to it.
void WriteFile(const std::string& path, const std::string& content);

// The lines of `text` (split at newlines), sorted.
std::vector<std::string> SortedLines(const std::string& text);

// `text` with every `key` replaced by `value`.
std::string Replace(std::string text, const std::string& key, const std::string& value);

// A count of /proc/PID/io ("rchar:", "syscw:", ...) of the running process `pid`;
// -1 once it has ended or when the count is not there.
long long IoCount(pid_t pid, const std::string& key);

// The path with links resolved (`path` itself when that fails).
std::string RealPath(const std::string& path);

}  // namespace tavrin::test
