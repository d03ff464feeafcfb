// tavrin-list writing where its output cannot go: into a pipe whose reader is gone
// it ends at once and quietly, as find does; into a full disk or a closed output it
// says so and exits non-zero; it never crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/ListCommand.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

// 20 folders of 1000 files with 200-byte names: with full paths each folder gives
// about 440 KB of lines, so the first full output buffer comes from the first
// three folders and the rest of the tree is still unread.
// More folders than the walk reads ahead of its writer (a few MiB of entries), so
// that the last one is only read if the walk goes on after its reader left.
constexpr int kWideFolders = 48;
constexpr int kWideFiles = 1000;

class WideTree {
  public:
    WideTree() {
        for (int f = 0; f < kWideFolders; ++f) {
            const std::string folder = "w" + std::to_string(f);
            tree_.folder(folder);
            const int fd = open(tree_.path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int i = 0; i < kWideFiles; ++i) {
                char name[256];
                std::snprintf(name, sizeof name, "%0200d", i);
                mknodat(fd, name, S_IFREG | 0644, 0);
            }
            close(fd);
        }
    }
    const test::TestTree& tree() const { return tree_; }

  private:
    test::TestTree tree_;
};

struct timespec AccessTime(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_atim;
}

void SetOldAccessTime(const std::string& path) {
    const struct timespec times[2] = {{1000, 0}, {0, UTIME_OMIT}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Ended by SIGPIPE, or by the exit status a shell shows for it.
bool EndedByBrokenPipe(int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE);
}

std::string Describe(int status) {
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

struct PipeCase {
    const char* name;
    bool ignoreSigpipe;  // the parent started it with SIGPIPE ignored
    bool readFirstLine;  // the reader takes one line and leaves (| head -1)
};

const PipeCase kPipeCases[] = {
    {"ReaderGoneBeforeStart", false, false},
    {"ReaderGoneBeforeStartSigpipeIgnored", true, false},
    {"ReaderLeavesAfterFirstLine", false, true},
    {"ReaderLeavesAfterFirstLineSigpipeIgnored", true, true},
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class ClosedPipe : public testing::TestWithParam<PipeCase> {};

TEST_P(ClosedPipe, EndsAtOnceAndQuietly) {
    const PipeCase& c = GetParam();
    WideTree wide;
    const test::TestTree& tree = wide.tree();
    // The walk enters the folders in this order; the last one tells whether the
    // walk went on after the reader left (its access time moves when it is read).
    const std::vector<std::string> order = tree.readdirOrder("");
    const std::string first = tree.path(order.front());
    const std::string last = tree.path(order.back());
    SetOldAccessTime(first);
    SetOldAccessTime(last);

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    if (!c.readFirstLine) close(fds[0]);
    MemoryFile err;
    ProgramRun run = ListRun({"--show", "both", "--recursive", "--full-path", tree.root()});
    run.stdoutFd = fds[1];
    run.stderrFd = err.fd();
    run.ignoreSigpipe = c.ignoreSigpipe;
    run.watchdogSeconds = 60;
    StartedProgram program(run);
    close(fds[1]);
    if (c.readFirstLine) {
        std::string got;
        char buffer[4096];
        while (got.find('\n') == std::string::npos) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        EXPECT_NE(got.find('\n'), std::string::npos) << "no first line came";
    }
    const int status = program.finish().waitStatus;

    EXPECT_TRUE(EndedByBrokenPipe(status)) << Describe(status);
    EXPECT_EQ(err.contents(), "") << "a broken pipe is not worth a message";
    if (AccessTime(first).tv_sec == 1000) {
        // Access times are not kept here (noatime): nothing more to tell.
        std::printf("access times are not updated here; the early end is not checked\n");
    } else {
        EXPECT_EQ(AccessTime(last).tv_sec, 1000) << "the walk went on after the reader left";
    }
}

INSTANTIATE_TEST_SUITE_P(Command, ClosedPipe, testing::ValuesIn(kPipeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The command's own routine, given a broken pipe with SIGPIPE ignored, gives the
// status a shell shows for SIGPIPE, and no message.
TEST(ClosedPipe, CommandRoutineReturns141Quietly) {
    test::TestTree tree("f a 1\nf b 2\n");
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    MemoryFile err;
    const ChildOutcome child = RunInChild({30, false, std::nullopt}, [&](int out) {
        std::signal(SIGPIPE, SIG_IGN);
        const char* argv[] = {"tavrin-list", tree.root().c_str(), nullptr};
        const int rc = RunListCommand(2, argv, fds[1], err.fd(), ":");
        WriteAll(out, std::to_string(rc));
    });
    close(fds[1]);
    ASSERT_EQ(child.status, 0) << DescribeStatus(child.status) << ": " << child.output;
    EXPECT_EQ(child.output, "141");
    EXPECT_EQ(err.contents(), "");
}

// ---------------------------------------------------------------------------

enum class Output { kFullDisk, kClosed };

struct WriteErrorCase {
    const char* name;
    Output output;
    bool wide;  // the wide tree (several output buffers) instead of three files
    int exitStatus;
    const char* message;  // all of stderr
};

const WriteErrorCase kWriteErrorCases[] = {
    {"FullDiskSmallListing", Output::kFullDisk, false, 2,
     "tavrin-list: write error: No space left on device\n"},
    {"FullDiskListingLargerThanTheBuffer", Output::kFullDisk, true, 2,
     "tavrin-list: write error: No space left on device\n"},
    {"ClosedOutput", Output::kClosed, false, 2, "tavrin-list: write error: Bad file descriptor\n"},
};

void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.name; }

class WriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, ClearMessageAndFailure) {
    const WriteErrorCase& c = GetParam();
    std::optional<WideTree> wide;
    std::optional<test::TestTree> small;
    std::string root;
    if (c.wide) {
        wide.emplace();
        root = wide->tree().root();
    } else {
        small.emplace("f a 1\nf b 2\nd c\n");
        root = small->root();
    }
    const OwnedFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    MemoryFile err;
    ProgramRun run = ListRun({"--show", "both", "--recursive", "--full-path", root});
    run.stdoutFd = c.output == Output::kFullDisk ? full.get() : kClosed;
    run.stderrFd = err.fd();
    const int status = RunProgram(run).waitStatus;
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    EXPECT_EQ(err.contents(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Command, WriteError, testing::ValuesIn(kWriteErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing to write is no write error.
TEST(WriteError, EmptyListingIntoFullDiskSucceeds) {
    test::TestTree tree;
    const OwnedFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    MemoryFile err;
    ProgramRun run = ListRun({"--show", "both", tree.root()});
    run.stdoutFd = full.get();
    run.stderrFd = err.fd();
    const int status = RunProgram(run).waitStatus;
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(err.contents(), "");
}

// --help and --version write to standard output too: a lost help text is a
// failure like a lost listing.
TEST(WriteError, HelpAndVersionIntoFullDiskFail) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        MemoryFile err;
        ProgramRun run = ListRun({option});
        run.stdoutFd = full;
        run.stderrFd = err.fd();
        const int status = RunProgram(run).waitStatus;
        close(full);
        ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_EQ(err.contents(), "tavrin-list: write error: No space left on device\n");
    }
}

}  // namespace
}  // namespace tavrin::faults
