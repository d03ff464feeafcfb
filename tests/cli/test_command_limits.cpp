// tavrin-list at the edges of what the system gives it: memory running out, and a
// standard output that a parent made non-blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ListCommand.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestTree.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_UNDER_ASAN 1
#endif
#endif

namespace {

using tavrin::test::ProgramResult;
using tavrin::test::ProgramRun;
using tavrin::test::RunProgram;
using tavrin::test::TestTree;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SortedLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The address space this process maps now, in bytes.
rlim_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Memory runs out in the middle of the walk: the folder "many" holds far more
// sub-folder names than the few MiB left can keep. The lines made before (the
// files of the top folder) are written, the command says so and exits 2.
struct MemoryCase {
    const char* label;
    std::vector<std::string> switches;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.label; }

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {
  protected:
    static void SetUpTestSuite() {
        // Tens of thousands of folders come and go far faster in memory than on a
        // journaling disk.
        const char* old = std::getenv("TMPDIR");
        const std::string saved = old != nullptr ? old : "";
        if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
        tree_ = new TestTree;
        if (old != nullptr) {
            setenv("TMPDIR", saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        for (int i = 0; i < kFiles; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%04d", i);
            tree_->file(name, 1);
        }
        tree_->folder("many");
        const int fd = open(tree_->path("many").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < kFolders; ++i) {
            std::string name(250, 'm');
            const std::string number = std::to_string(i);
            name.replace(0, number.size(), number);
            ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        }
        close(fd);
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }

    static constexpr int kFiles = 1000;
    static constexpr int kFolders = 40000;  // 40,000 names of 250 bytes: about 10 MiB
    static TestTree* tree_;
};

TestTree* OutOfMemory::tree_ = nullptr;

TEST_P(OutOfMemory, WritesWhatWasMadeAndSaysSo) {
#ifdef TAVRIN_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#else
    TestTree io;
    const std::string outPath = io.path("out"), errPath = io.path("err");
    std::vector<std::string> args{"tavrin-list", "-r"};
    for (const auto& s : GetParam().switches) args.push_back(s);
    args.push_back(tree_->root());
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(120);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || err < 0) _exit(125);
        // A few MiB more than is mapped now: enough to start, not to keep the names.
        const rlim_t limit = MappedBytes() + (8u << 20);
        const struct rlimit rl { limit, limit };
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(124);
        int rc = 0;
        try {
            rc = tavrin::RunListCommand(static_cast<int>(args.size()), argv.data(), out, err, ":");
        } catch (...) {
            std::abort();  // what the program itself would do with an escaping exception
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadFile(errPath), "tavrin-list: out of memory\n");
    const std::vector<std::string> lines = SortedLines(ReadFile(outPath));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(lines.front(), "f0000");
    EXPECT_EQ(lines.back(), "f0999");
#endif
}

INSTANTIATE_TEST_SUITE_P(Threads, OutOfMemory,
                         ::testing::Values(MemoryCase{"one_thread", {"-j", "1"}},
                                           MemoryCase{"default_threads", {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// The program itself under the limits `prlimit --as` and `ulimit -u` set.

// A tree whose walk on one thread needs memory of its own (the names of a folder's
// many sub-folders, kept until they are walked) and keeps workers busy (sizes asked).
class ProgramUnderLimits : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Folders come and go far faster in memory than on a journaling disk.
        const char* old = std::getenv("TMPDIR");
        const std::string saved = old != nullptr ? old : "";
        if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
        tree_ = new TestTree;
        if (old != nullptr) {
            setenv("TMPDIR", saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        for (int i = 0; i < 1000; ++i) tree_->file("f" + std::to_string(i), i);
        tree_->folder("many");
        for (int i = 0; i < kFolders; ++i) {
            std::string name(200, 'm');
            const std::string number = std::to_string(i);
            name.replace(0, number.size(), number);
            tree_->folder("many/" + name);
            if (i % 50 == 0) tree_->file("many/" + name + "/inside", 1);
        }
        // A copy that any unprivileged user may run, wherever the build folder is.
        bin_ = new TestTree;
        program_ = bin_->path("tavrin-list");
        std::filesystem::copy_file(TAVRIN_LIST_PATH, program_);
        chmod(program_.c_str(), 0755);
        whole_ = RunUnder("1", std::nullopt, std::nullopt).out;
    }
    static void TearDownTestSuite() {
        delete tree_;
        delete bin_;
    }
    // The copy of the program on the tree with `-j threads`, under the limits given.
    static ProgramResult RunUnder(const char* threads, std::optional<rlim_t> addressSpace,
                                  std::optional<rlim_t> processes) {
        ProgramRun run;
        run.program = program_;
        run.arguments = {"-r", "--show", "both", "--size", "-j", threads, tree_->root()};
        // The C locale is built into the C library; any other maps the machine's
        // whole locale archive, whose size (every locale generated there) would
        // otherwise move the rungs at which a listing fits.
        run.env = {"LC_ALL=C"};
        run.addressSpace = addressSpace;
        run.processes = processes;
        run.unprivileged = processes.has_value();  // root is exempt from RLIMIT_NPROC
        return RunProgram(run);
    }

    static constexpr int kFolders = 20000;
    static TestTree* tree_;
    static TestTree* bin_;
    static std::string program_;
    static std::string whole_;  // the listing on one thread, without limits
};

TestTree* ProgramUnderLimits::tree_ = nullptr;
TestTree* ProgramUnderLimits::bin_ = nullptr;
std::string ProgramUnderLimits::program_;
std::string ProgramUnderLimits::whole_;

// Under an address-space limit, rung by rung: every run either lists everything or
// says it ran out of memory after the lines it made (or, below what loading the
// program takes, cannot start at all); and with workers it lists everything
// wherever one thread does: their stacks and read-ahead must not cost it the
// listing.
TEST_F(ProgramUnderLimits, AddressSpaceLadder) {
#ifdef TAVRIN_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#else
    ASSERT_EQ(std::count(whole_.begin(), whole_.end(), '\n'), 1000 + 1 + kFolders + kFolders / 50);
    bool started = false;  // a run on one thread got as far as the command itself
    int rungsListedByOne = 0;
    for (rlim_t mib = 4; mib <= 40; mib += 2) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        bool oneListed = false;
        for (const char* threads : {"1", "0", "8"}) {
            SCOPED_TRACE(std::string("-j ") + threads);
            const ProgramResult run = RunUnder(threads, mib << 20, std::nullopt);
            if (run.status == 0) {
                EXPECT_EQ(run.err, "");
                EXPECT_TRUE(run.out == whole_) << "a listing that differs";
            } else if (run.status == 2) {
                EXPECT_EQ(run.err, "tavrin-list: out of memory\n");
                EXPECT_EQ(whole_.compare(0, run.out.size(), run.out), 0) << "not the start";
            } else {
                // Not even started: the loader could not map the program (127), or a
                // library's start-up ran out before main (abort); never later on.
                EXPECT_FALSE(started) << run.status << ": " << run.err;
                EXPECT_TRUE(run.status == 127 || run.status == 128 + SIGABRT) << run.status;
                EXPECT_EQ(run.out, "");
            }
            if (std::string(threads) == "1") {
                started = started || run.status == 0 || run.status == 2;
                oneListed = run.status == 0;
                rungsListedByOne += oneListed ? 1 : 0;
            } else if (oneListed) {
                EXPECT_EQ(run.status, 0) << "one thread lists everything here: " << run.err;
            }
        }
    }
    EXPECT_GT(rungsListedByOne, 10);
#endif
}

// Threads that cannot be had (`ulimit -u`, which counts threads too, as a user who
// has no other process): the walk goes on with those it has, down to the calling
// thread alone, and lists everything.
TEST_F(ProgramUnderLimits, ThreadLimit) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's run-time starts a thread of its own";
#else
    for (const rlim_t processes : {rlim_t{1}, rlim_t{2}, rlim_t{4}}) {
#ifdef TAVRIN_UNDER_ASAN
        // The leak check at the end needs a task of its own besides the command's
        // and its signal thread, which these refuse.
        if (processes < 3) continue;
#endif
        for (const char* threads : {"0", "8"}) {
            SCOPED_TRACE("ulimit -u " + std::to_string(processes) + ", -j " + threads);
            const ProgramResult run = RunUnder(threads, std::nullopt, processes);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(run.out == whole_) << "a listing that differs";
        }
    }
#endif
}

// A parent that set O_NONBLOCK on the pipe: once the pipe is full the command waits
// for the reader instead of failing with EAGAIN, and the whole listing arrives.
TEST(NonBlockingOutput, WholeListingArrives) {
    TestTree tree;
    for (int i = 0; i < 3000; ++i)
        tree.file("a-name-long-enough-to-fill-pipes-" + std::to_string(i), 1);
    const std::string args[] = {"tavrin-list", "--full-path", "--size", tree.root()};
    const char* argv[] = {args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(),
                          nullptr};

    // What a blocking output gets.
    TestTree io;
    const std::string expectedPath = io.path("expected"), errPath = io.path("err");
    {
        const int out = open(expectedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_EQ(tavrin::RunListCommand(4, argv, out, err, ":"), 0);
        close(out);
        close(err);
    }
    const std::string expected = ReadFile(expectedPath);
    int capacity = 65536;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    capacity = fcntl(fds[0], F_GETPIPE_SZ);
    ASSERT_GT(expected.size(), static_cast<std::size_t>(capacity) * 2);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(120);
        close(fds[0]);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        _exit(tavrin::RunListCommand(4, argv, fds[1], err, ":"));
    }
    close(fds[1]);
    // Read nothing until the pipe is full (the writer then meets EAGAIN) or the
    // writer has ended.
    int status = 0;
    bool ended = false;
    for (;;) {
        int queued = 0;
        ioctl(fds[0], FIONREAD, &queued);
        if (queued >= capacity) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(1000);
    }
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!ended) waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(errPath), "");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

}  // namespace
