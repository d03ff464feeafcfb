#include "tests/cli/CommandRun.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tavrin::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string ListProgram() { return TAVRIN_LIST_PATH; }

ProgramResult RunList(const std::vector<std::string>& args, ProgramRun setup) {
    setup.program = ListProgram();
    setup.arguments = args;
    return RunProgram(setup);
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

long long IoCount(pid_t pid, const std::string& key) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == key) return value;
    return -1;
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : path;
}

}  // namespace tavrin::test
