// tavrin-list on a terminal: each line goes out as soon as it is made (someone is
// watching, and a slow share would otherwise show nothing until the walk ends), and
// Ctrl+C or SIGTERM end the run with 130 or 143 once the lines made so far are out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace tavrin::test {
namespace {

// Reads what is there within `timeout` (nothing when none comes); false at the end.
bool readSome(int fd, std::string& into, std::chrono::milliseconds timeout) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;  // EIO once the other side is closed
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
}

struct SignalCase {
    const char* label;
    int signal;
    int status;
};

class Terminal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Terminal, LinesGoOutAtOnceAndASignalEndsTheRunAfterThem) {
    const SignalCase& c = GetParam();
    TestTree tree;
    char name[32];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(name, sizeof name, "entry-%05d", i);
        tree.file(name, 1);
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
    ::cfmakeraw(&raw);  // the bytes as written, no CR added
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &raw), 0);

    ProgramRun run;
    run.program = ListProgram();
    run.arguments = {tree.root()};
    run.stdoutFd = terminal;
    StartedProgram program(run);
    ::close(terminal);

    // The first line, then nothing more is read: the command soon waits on the full
    // terminal, with some lines out and most not yet made.
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        readSome(master, out, std::chrono::milliseconds(100));
    ASSERT_NE(out.find('\n'), std::string::npos);
    long long writes = -1;
    for (long long before = -2; writes != before;) {
        before = writes;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writes = IoCount(program.pid(), "syscw:");  // the write calls so far
    }
    // A write a line, not one for the whole listing.
    EXPECT_GT(writes, 20);

    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    std::optional<ProgramResult> ended;
    while (!ended && std::chrono::steady_clock::now() < deadline &&
           readSome(master, out, std::chrono::milliseconds(100)))
        ended = program.poll();
    const ProgramResult result = ended ? *ended : program.finish();
    // What the terminal still holds.
    for (std::size_t had = std::string::npos; had != out.size();) {
        had = out.size();
        if (!readSome(master, out, std::chrono::milliseconds(200))) break;
    }
    ::close(master);
    ASSERT_TRUE(WIFEXITED(result.waitStatus)) << "ended by signal " << WTERMSIG(result.waitStatus);
    EXPECT_EQ(result.status, c.status);
    // What came out are whole lines of the listing, and fewer than all of them.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines) {
        const std::string line = out.substr(start, end - start);
        EXPECT_EQ(line.size(), 11u) << line;
        EXPECT_EQ(line.rfind("entry-", 0), 0u) << line;
    }
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, 20000u);
}

INSTANTIATE_TEST_SUITE_P(Signals, Terminal,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrin::test
