#include "tests/cli/CommandRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tests/support/TestTree.h"

extern char** environ;

namespace tavrin::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Result RunList(const std::vector<std::string>& args, const RunSetup& setup) {
    TestTree capture;
    const std::string outPath = capture.path("out"), errPath = capture.path("err");
    std::vector<char*> argv{const_cast<char*>(TAVRIN_LIST_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The given variables replace the test's own (the first of two would win).
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(setup.env.begin(), setup.env.end(), [&](const auto& v) {
            return std::string_view(v).substr(0, v.find('=')) == name;
        });
        if (!replaced) envStore.emplace_back(entry);
    }
    for (const auto& e : setup.env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!setup.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
    if (setup.stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, setup.stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1,
                                         setup.stdoutPath ? setup.stdoutPath : outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (setup.stdinPath)
        posix_spawn_file_actions_addopen(&actions, 0, setup.stdinPath, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    Result r;
    const int spawned =
        posix_spawn(&pid, TAVRIN_LIST_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << TAVRIN_LIST_PATH;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!setup.stdoutPath && setup.stdoutFd < 0) r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

std::vector<std::string> SortedLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
        text.replace(at, key.size(), value);
    return text;
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : path;
}

}  // namespace tavrin::test
