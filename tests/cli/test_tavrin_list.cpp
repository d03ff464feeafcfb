// The tavrin-list command as scripts see it: arguments, output, messages, exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/version.h"
#include "tests/support/TestTree.h"

extern char** environ;

namespace {

using tavrin::test::TestTree;

struct Result {
    int status = -1;  // exit code, or 128 + signal
    std::string out, err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs tavrin-list with `args`; stdout goes to `stdoutPath` when given (a pipe or
// device), else it is captured.
Result RunList(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
           const char* stdoutPath = nullptr, int stdoutFd = -1) {
    TestTree capture;
    const std::string outPath = capture.path("out"), errPath = capture.path("err");
    std::vector<char*> argv{const_cast<char*>(TAVRIN_LIST_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const auto& e : env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath ? stdoutPath : outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Result r;
    if (posix_spawn(&pid, TAVRIN_LIST_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << TAVRIN_LIST_PATH;
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!stdoutPath && stdoutFd < 0) r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

constexpr char kTree[] = R"(
d sub 1336122420
f sub/inner.txt 42 1336122420
f top.bin 5000000000 1336122479
f .hidden 1
d .secret
f .secret/x 1
)";

struct ErrorCase {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string errContains;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, ExitNonZeroWithAMessageAndNoOutput) {
    TestTree tree("f afile 1\n");
    std::vector<std::string> args;
    for (const auto& a : GetParam().args) args.push_back(a == "$FILE" ? tree.path("afile") : a);
    const Result r = RunList(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().errContains), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Errors,
    ::testing::Values(
        ErrorCase{"empty_folder", {""}, 2, "Please choose a folder first."},
        ErrorCase{"missing_folder", {"/no/such/folder"}, 2, "Unable to locate the selected directory!"},
        ErrorCase{"a_file", {"$FILE"}, 2, "Unable to locate the selected directory!"},
        ErrorCase{"no_folder_argument", {}, 2, "FOLDER"},
        ErrorCase{"unknown_show", {"--show", "everything", "/"}, 2, "--show"},
        ErrorCase{"unknown_option", {"--colour", "/"}, 2, "--colour"},
        ErrorCase{"two_folders", {"/", "/tmp"}, 2, "tmp"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, HelpAndVersion) {
    const Result help = RunList({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tavrin-list"), std::string::npos);
    for (const char* option : {"--show", "--recursive", "--full-path", "--size", "--date"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Result version = RunList({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tavrin-list ") + tavrin::kVersion + "\n");
    EXPECT_EQ(std::string(tavrin::kVersion), "1.1.0.0");
}

TEST(TavrinList, WholeListingWithEveryColumn) {
    TestTree tree(kTree);
    const std::string r = tree.root();
    const Result result = RunList({"--show", "both", "--recursive", "--full-path", "--size", "--date", r});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string sub = "sub/\t" + r + "/sub\t-\t2012-05-04 09:07\n";
    const std::string top = "top.bin\t" + r + "/top.bin\t5000000000\t2012-05-04 09:07\n";
    const std::string inner = "inner.txt\t" + r + "/sub/inner.txt\t42\t2012-05-04 09:07\n";
    const bool subFirst = tree.readdirOrder("")[0] == "sub";
    EXPECT_EQ(result.out, (subFirst ? sub + top : top + sub) + inner);
}

TEST(TavrinList, ColumnOrderIgnoresOptionOrder) {
    TestTree tree(kTree);
    const Result a = RunList({"--full-path", "--size", "--date", "-r", "--show", "both", tree.root()});
    const Result b = RunList({"--date", tree.root(), "--show", "both", "--size", "--recursive", "--full-path"});
    EXPECT_EQ(a.status, 0);
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
}

struct ShowCase {
    const char* label;
    std::vector<std::string> args;
    std::string expected;  // sorted lines
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, ListsTheChosenKinds) {
    TestTree tree(kTree);
    auto args = GetParam().args;
    args.push_back(tree.root() + "/");  // a trailing separator changes nothing
    const Result r = RunList(args);
    EXPECT_EQ(r.status, 0);
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const auto& l : lines) joined += l + "\n";
    EXPECT_EQ(joined, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Show,
    ::testing::Values(ShowCase{"default_is_files", {}, "top.bin\n"},
                      ShowCase{"files", {"--show", "files", "-r"}, "inner.txt\ntop.bin\n"},
                      ShowCase{"folders", {"--show", "folders", "-r"}, "sub/\n"},
                      ShowCase{"both", {"--show", "both"}, "sub/\ntop.bin\n"},
                      ShowCase{"none", {"--show", "none", "-r"}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, ControlCharactersInNamesKeepOneEntryPerLine) {
    TestTree tree;
    tree.file("tab\there", 1);
    tree.file("new\nline", 1);
    const Result r = RunList({tree.root()});
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"new\\012line", "tab\\011here"}));
}

TEST(TavrinList, LocaleTimeSeparator) {
    TestTree tree("f a 1 1336122420\n");
    locale_t finnish = newlocale(LC_TIME_MASK, "fi_FI.UTF-8", nullptr);
    if (finnish == nullptr) GTEST_SKIP() << "fi_FI.UTF-8 not generated";
    freelocale(finnish);
    const Result r = RunList({"--date", tree.root()}, {"LC_ALL=fi_FI.UTF-8", "TZ=UTC"});
    EXPECT_EQ(r.out, "a\t2012-05-04 09.07\n");
}

TEST(TavrinList, UnreadableFolderIsReportedAndExitsOne) {
    TestTree tree("d locked\nf locked/secret 1\nd open\nf open/visible 1\n");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    const std::string outPath = tree.path("out"), errPath = tree.path("err");
    const std::string root = tree.root();
    // A copy the unprivileged user can run, wherever the build folder is.
    TestTree bin;
    const std::string program = bin.path("tavrin-list");
    std::filesystem::copy_file(TAVRIN_LIST_PATH, program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // Made here, writable by the unprivileged child.
    for (const auto& p : {outPath, errPath}) {
        tree.file(p.substr(root.size() + 1), 0);
        ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    }
    const int status = tavrin::test::RunUnprivileged([&] {
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(out, 1);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), "--show", "both", "-r", root.c_str(), nullptr);
        return 127;
    });
    EXPECT_EQ(status, 1);
    std::istringstream in(ReadFile(outPath));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"err", "locked/", "open/", "out", "visible"}));
    EXPECT_EQ(ReadFile(errPath),
              "tavrin-list: cannot read folder '" + root + "/locked': Permission denied\n");
}

TEST(TavrinList, FullDiskIsAnError) {
    TestTree tree("f a 1\n");
    const Result r = RunList({tree.root()}, {}, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-list: write error: No space left on device\n");
}

TEST(TavrinList, ClosedPipeEndsQuietly) {
    TestTree tree;
    for (int i = 0; i < 2000; ++i) tree.file("file-with-a-longish-name-" + std::to_string(i), i);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // nobody will read
    const Result r = RunList({"--full-path", tree.root()}, {}, nullptr, fds[1]);
    close(fds[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
}

}  // namespace
