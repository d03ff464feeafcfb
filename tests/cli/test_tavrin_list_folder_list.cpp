// tavrin-list --files0-from as a stream: each folder is listed as soon as its name
// has come, in the same memory however long the list is or whether it ends at all;
// a name too long, a run of empty names and a list that fails part-way are each
// said once and end only what they must.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/FolderList.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace {

using namespace tavrin::test;
using tavrin::FolderList;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBound = FolderList::kMaxNameSize;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

// A tree of two folders, a and b, each holding one file, and a place for lists.
class Stream : public ::testing::Test {
  protected:
    Stream() : tree_("d a\nf a/in-a 1\nd b\nf b/in-b 1\nd lists\n") {}

    // The folder `name` of the tree, spelt with separators to `size` bytes in all.
    std::string padded(const std::string& name, std::size_t size) const {
        const std::string plain = tree_.path(name);
        return tree_.root() + std::string(size - plain.size() + 1, '/') + name;
    }
    // Writes `content` to the list file and gives its path.
    std::string list(const std::string& content) {
        std::string path = tree_.path("lists/list");
        WriteFile(path, content);
        return path;
    }
    TestTree tree_;
};

std::string Nul(const std::string& name) { return name + '\0'; }

std::string Times(const std::string& text, std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) all += text;
    return all;
}

// ---------------------------------------------------------------------------
// Lists read from a file: what each gives.

// Names of the list, each `count` times: "a" or "b" names that folder of the tree,
// "a:SIZE" folder a spelt to SIZE bytes; "" is an empty name.
struct Names {
    std::string name;
    std::size_t count = 1;
};

// Messages, each `count` times: "empty" (an empty name), "long:a:SIZE" (the name
// "a:SIZE" too long), "stop" (the run of empty names that ends the list).
struct Said {
    std::string message;
    std::size_t count = 1;
};

struct ListCase {
    const char* label;
    std::vector<Names> names;
    bool lastNul;  // the last name ends in a NUL
    std::string out;
    std::vector<Said> err;
    int status;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class Lists : public Stream, public ::testing::WithParamInterface<ListCase> {
  protected:
    std::string name(const std::string& word) const {
        const std::size_t colon = word.find(':');
        if (word.empty() || colon == std::string::npos) return word.empty() ? "" : tree_.path(word);
        return padded(word.substr(0, colon), std::stoul(word.substr(colon + 1)));
    }
    std::string message(const std::string& word, const std::string& from) const {
        if (word == "empty") return "cannot access '': No such file or directory";
        if (word == "stop")
            return "the folder list '" + from +
                   "' holds 100 empty names in a row; the rest of it is not read";
        return "cannot access '" + name(word.substr(5)).substr(0, FolderList::kShownSize) +
               "…': File name too long";
    }
};

TEST_P(Lists, ListsAndSays) {
    const ListCase& c = GetParam();
    std::string content;
    for (const Names& n : c.names) content += Times(Nul(name(n.name)), n.count);
    if (!c.lastNul) content.pop_back();
    const std::string from = list(content);
    std::string err;
    for (const Said& said : c.err)
        err += Times("tavrin-list: " + message(said.message, from) + "\n", said.count);
    const ProgramResult r = RunList({"--files0-from", from});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, err);
}

const std::string kAtBound = "a:" + std::to_string(kBound);
const std::string kPastBound = "a:" + std::to_string(kBound + 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, Lists,
    ::testing::Values(
        ListCase{
            "name_at_the_bound", {{"a"}, {kAtBound}, {"b"}}, true, "in-a\nin-a\nin-b\n", {}, 0},
        // One byte more: said by its start alone, and the next name is read.
        ListCase{"name_past_the_bound_between_two",
                 {{"a"}, {kPastBound}, {"b"}},
                 true,
                 "in-a\nin-b\n",
                 {{"long:" + kPastBound}},
                 2},
        // Far past it, across many blocks, and the last name without its NUL.
        ListCase{"name_far_past_the_bound_last",
                 {{"a"}, {"a:3000000"}},
                 false,
                 "in-a\n",
                 {{"long:a:3000000"}},
                 2},
        ListCase{"last_name_without_nul", {{"a"}, {"b"}}, false, "in-a\nin-b\n", {}, 0},
        // Names across the blocks the list is read in.
        ListCase{"many_names_across_blocks",
                 {{"a:300", 1000}, {"b"}},
                 true,
                 Times("in-a\n", 1000) + "in-b\n",
                 {},
                 0},
        ListCase{"ninety_nine_empty_names_in_a_row",
                 {{"a"}, {"", 99}, {"b"}},
                 true,
                 "in-a\nin-b\n",
                 {{"empty", 99}},
                 2},
        // A name between two runs starts the count again.
        ListCase{"empty_names_are_counted_in_a_row",
                 {{"", 99}, {"a"}, {"", 99}, {"b"}},
                 true,
                 "in-a\nin-b\n",
                 {{"empty", 198}},
                 2},
        ListCase{"a_hundred_empty_names_in_a_row_end_the_list",
                 {{"a"}, {"", 100}, {"b"}},
                 true,
                 "in-a\n",
                 {{"empty", 100}, {"stop"}},
                 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The start of a name too long is cut before a character it would split.
TEST_F(Stream, StartOfALongNameKeepsWholeCharacters) {
    const std::string start = tree_.root() + "/";
    ASSERT_LT(start.size(), FolderList::kShownSize - 1);
    // "é" (two bytes) takes the last byte kept and the first one dropped.
    const std::string name = start + std::string(FolderList::kShownSize - 1 - start.size(), 'x') +
                             "\u00e9" + std::string(kBound, '/');
    ProgramRun setup;
    setup.env = {"LC_ALL=C.UTF-8"};
    const ProgramResult r = RunList({"--files0-from", list(name)}, setup);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-list: cannot access '" + name.substr(0, FolderList::kShownSize - 1) +
                         "…': File name too long\n");
}

// ---------------------------------------------------------------------------
// Lists that come through a pipe or never end.

// Reads what `fd` gives into `into` until it holds `count` newlines, the other side
// closes or `deadline` passes; whether it holds them.
bool ReadLines(int fd, std::string& into, std::size_t count, Clock::time_point deadline) {
    const auto lines = [&into] {
        return static_cast<std::size_t>(std::count(into.begin(), into.end(), '\n'));
    };
    char buffer[65536];
    while (lines() < count && Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        into.append(buffer, static_cast<std::size_t>(got));
    }
    return lines() >= count;
}

void WriteAll(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        ASSERT_GT(n, 0);
        at += static_cast<std::size_t>(n);
    }
}

// A pipe, or a terminal, between the test and the command, its ends closed with it.
struct Source {
    // A terminal's reads fail with EIO once its other side has closed: a read
    // error part-way through a list.
    explicit Source(bool terminal = false) {
        if (!terminal) {
            if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
            return;
        }
        fds[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds[0] < 0 || grantpt(fds[0]) != 0 || unlockpt(fds[0]) != 0) return;
        fds[1] = open(ptsname(fds[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (fds[1] < 0 || tcgetattr(fds[1], &raw) != 0) return;
        cfmakeraw(&raw);  // every byte as written, NULs too
        if (tcsetattr(fds[1], TCSANOW, &raw) != 0) closeEnd(1);
    }
    ~Source() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (fds[end] >= 0) close(fds[end]);
        fds[end] = -1;
    }
    int fds[2] = {-1, -1};  // the end that reads, the one that writes
};

// The address space a listing of one small folder fits in many times over, with
// the C locale (no locale archive mapped); ASan's shadow memory alone takes more,
// so there is no limit under it.
constexpr rlim_t kAddressSpace = rlim_t{64} << 20;
ProgramRun Limited() {
    ProgramRun run;
    run.env = {"LC_ALL=C"};
    if (!kUnderAsan) run.addressSpace = kAddressSpace;
    run.watchdogSeconds = 200;
    return run;
}

// Starts the command as `run` says, reading its list from `in` (as standard input),
// its lines going to `out`, whose write end is closed here.
std::unique_ptr<StartedProgram> StartOnList(int in, Source& out, ProgramRun run = {}) {
    run.program = ListProgram();
    run.arguments = {"--files0-from", "-"};
    run.stdinFd = in;
    run.stdoutFd = out.fds[1];
    auto program = std::make_unique<StartedProgram>(run);
    out.closeEnd(1);
    return program;
}

constexpr auto kDeadline = std::chrono::seconds(30);

struct PartCase {
    const char* label;
    bool terminal;
    std::string first;  // written first; "a" and "b" name those folders, "|" is a NUL
    std::size_t lines;  // the lines that must come before the rest is written
    std::string rest;   // written after them, then the list is closed
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.label; }

class Parts : public Stream, public ::testing::WithParamInterface<PartCase> {
  protected:
    std::string names(const std::string& text) const {
        std::string list;
        for (const char c : text) list += c == '|' ? std::string(1, '\0') : tree_.path({&c, 1});
        return list;
    }
};

// The lines of the first folders come out while the writer of the list is still at
// it: the list is read as it comes, and what was listed is written before the
// command waits for more. The list then ends, or fails to be read: the folders read
// until then were listed, the name the failure cut short is not (it might name
// another folder), then one message.
TEST_P(Parts, LinesComeBeforeTheListEnds) {
    const PartCase& c = GetParam();
    Source in(c.terminal);
    Source out;
    ASSERT_GE(in.fds[1], 0);
    ASSERT_GE(out.fds[0], 0);
    const auto program = StartOnList(in.fds[0], out);
    in.closeEnd(0);
    WriteAll(in.fds[1], names(c.first));
    std::string got;
    EXPECT_TRUE(ReadLines(out.fds[0], got, c.lines, Clock::now() + kDeadline))
        << "the first folders' lines did not come while the list was open: " << got;
    WriteAll(in.fds[1], names(c.rest));
    in.closeEnd(1);
    ReadLines(out.fds[0], got, std::string::npos, Clock::now() + kDeadline);
    const ProgramResult r = program->finish();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(got, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Parts,
    ::testing::Values(PartCase{"pipe", false, "a|", 1, "b|", "in-a\nin-b\n", "", 0},
                      // The last name's NUL may be missing.
                      PartCase{"pipe_last_name_without_nul", false, "a|", 1, "b|a",
                               "in-a\nin-b\nin-a\n", "", 0},
                      PartCase{"read_error_part_way", true, "a|b|a", 2, "", "in-a\nin-b\n",
                               "tavrin-list: cannot read the folder list '-': Input/output "
                               "error\n",
                               2}),
    [](const auto& info) { return std::string(info.param.label); });

// /dev/zero is an endless run of empty names: the first hundred are said, then
// that the rest is not read; in memory that does not grow.
TEST_F(Stream, DevZeroEndsAfterAHundredEmptyNames) {
    const ProgramResult r = RunList({"--files0-from", "/dev/zero"}, Limited());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Times("tavrin-list: cannot access '': No such file or directory\n", 100) +
                         "tavrin-list: the folder list '/dev/zero' holds 100 empty names in a "
                         "row; the rest of it is not read\n");
}

struct SignalCase {
    const char* label;
    int signal;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.label; }

class EndlessList : public Stream, public ::testing::WithParamInterface<SignalCase> {};

// A list that never ends, of names of 60,000 bytes: twice the address space the
// command may take is read and listed, and more, until the signal ends the run
// after the lines made so far.
TEST_P(EndlessList, IsListedUntilASignalEndsIt) {
    Source in, out;
    ASSERT_GE(in.fds[0], 0);
    ASSERT_GE(out.fds[0], 0);
    const auto program = StartOnList(in.fds[0], out, Limited());
    in.closeEnd(0);
    const std::string name = Nul(padded("a", 60000));
    const int writer = in.fds[1];
    std::thread feed([writer, &name] {
        // The command's end shows as EPIPE here, not as a signal to the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const std::string block = Times(name, 16);
        for (;;) {
            if (write(writer, block.data(), block.size()) < 0 && errno != EINTR) return;
        }
    });
    // The lines are read as they come, so that writing them never holds the command.
    constexpr auto kFar = 2 * static_cast<long long>(kAddressSpace);
    const auto deadline = Clock::now() + std::chrono::seconds(150);
    std::string got;
    long long read = 0;
    while ((read = IoCount(program->pid(), "rchar:")) < kFar && !program->poll() &&
           Clock::now() < deadline)
        ReadLines(out.fds[0], got, std::string::npos,
                  Clock::now() + std::chrono::milliseconds(100));
    EXPECT_GE(read, kFar) << "bytes of the list read";
    kill(program->pid(), GetParam().signal);
    ReadLines(out.fds[0], got, std::string::npos, Clock::now() + kDeadline);
    const ProgramResult r = program->finish();
    feed.join();
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.size() % 5, 0u);
    EXPECT_EQ(got, Times("in-a\n", got.size() / 5));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndlessList,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.label); });

// 200,000 names of one folder: the command holds no more memory for them than for
// one. (A process's peak counts the test's own memory, which it shared until it
// started the command: both runs start from the same.)
TEST_F(Stream, ALongListInTheMemoryOfOneName) {
    ProgramRun setup;
    if (kUnderAsan) {
        // ASan sets freed memory aside for a while to catch its use (up to 256 MiB),
        // and the walk of each folder frees what it took.
        const char* options = std::getenv("ASAN_OPTIONS");
        setup.env = {std::string("ASAN_OPTIONS=") + (options ? options : "") +
                     ":quarantine_size_mb=0"};
    }
    const std::string name = Nul(padded("a", 100));
    const std::string many = list(Times(name, 200000));
    const ProgramResult r = RunList({"--files0-from", many}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == Times("in-a\n", 200000)) << r.out.size() << " bytes";
    const ProgramResult one = RunList({"--files0-from", list(name)}, setup);
    EXPECT_EQ(one.out, "in-a\n");
    EXPECT_LT(r.peakRssKiB, one.peakRssKiB + 4096)
        << "200,000 names: " << r.peakRssKiB << " KiB, one: " << one.peakRssKiB << " KiB";
}

}  // namespace
