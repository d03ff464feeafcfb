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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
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

struct RunSetup {
    std::vector<std::string> env;      // added to the test's own environment
    std::string cwd;                   // the current folder to start in, when given
    const char* stdoutPath = nullptr;  // standard output opened from this path...
    int stdoutFd = -1;                 // ...or this descriptor; else captured
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Result RunList(const std::vector<std::string>& args, const RunSetup& setup = {}) {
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

constexpr char kTree[] = R"(
d sub 1336122420
f sub/inner.txt 42 1336122420
d sub/deeper 1336122420
f sub/deeper/leaf 7 1336122420
f top.bin 5000000000 1336122479
f .hidden 1 1336122420
d .secret 1336122420
f .secret/x 1 1336122420
)";

// ---------------------------------------------------------------------------
// Listings: each case lists the tree ("$R" stands for its root) and compares the
// lines, sorted, since entries come in the file system's order.

struct ListingCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> expected;  // sorted
    std::string cwd = "";               // relative to the root; "" = the test's own
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.label; }

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, PrintsTheExpectedLines) {
    TestTree tree(kTree);
    const std::string root = RealPath(tree.root());
    std::vector<std::string> args, expected;
    for (const auto& a : GetParam().args) args.push_back(Replace(a, "$R", root));
    for (const auto& e : GetParam().expected) expected.push_back(Replace(e, "$R", root));
    RunSetup setup;
    if (!GetParam().cwd.empty()) setup.cwd = root + "/" + GetParam().cwd;
    const Result r = RunList(args, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SortedLines(r.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, Listing,
    ::testing::Values(
        ListingCase{"default_is_files", {"$R"}, {"top.bin"}},
        ListingCase{"trailing_separator", {"$R/"}, {"top.bin"}},
        ListingCase{"files_recursive", {"-r", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"folders_recursive", {"--show", "folders", "-r", "$R"}, {"deeper/", "sub/"}},
        ListingCase{"both", {"--show", "both", "$R"}, {"sub/", "top.bin"}},
        ListingCase{"none", {"--show", "none", "-r", "$R"}, {}},
        ListingCase{"hidden",
                    {"--hidden", "--show", "both", "$R"},
                    {".hidden", ".secret/", "sub/", "top.bin"}},
        ListingCase{"hidden_entered",
                    {"--hidden", "-r", "$R"},
                    {".hidden", "inner.txt", "leaf", "top.bin", "x"}},
        ListingCase{
            "max_depth_1", {"-r", "--max-depth", "1", "--show", "both", "$R"}, {"sub/", "top.bin"}},
        ListingCase{"max_depth_2",
                    {"-r", "--max-depth", "2", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "sub/", "top.bin"}},
        ListingCase{"max_depth_3", {"-r", "--max-depth=3", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"max_depth_with_hidden",
                    {"-r", "--max-depth", "2", "--hidden", "$R"},
                    {".hidden", "inner.txt", "top.bin", "x"}},
        ListingCase{
            "one_file_system_same_device", {"-x", "-r", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"one_thread",
                    {"-j", "1", "-r", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "leaf", "sub/", "top.bin"}},
        ListingCase{"four_threads",
                    {"--threads", "4", "-r", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "leaf", "sub/", "top.bin"}},
        ListingCase{"threads_default", {"-j", "0", "-r", "$R"}, {"inner.txt", "leaf", "top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Columns, Listing,
    ::testing::Values(
        ListingCase{"full_path",
                    {"--full-path", "--show", "both", "$R"},
                    {"sub/\t$R/sub", "top.bin\t$R/top.bin"}},
        ListingCase{"size_and_date_hidden",
                    {"--size", "--date", "--hidden", "$R"},
                    {".hidden\t1\t2012-05-04 09:07", "top.bin\t5000000000\t2012-05-04 09:07"}},
        ListingCase{
            "every_column_depth_2",
            {"--show", "both", "-r", "--max-depth", "2", "--full-path", "--size", "--date", "$R"},
            {"deeper/\t$R/sub/deeper\t-\t2012-05-04 09:07",
             "inner.txt\t$R/sub/inner.txt\t42\t2012-05-04 09:07",
             "sub/\t$R/sub\t-\t2012-05-04 09:07",
             "top.bin\t$R/top.bin\t5000000000\t2012-05-04 09:07"}},
        // ".." after a file's name takes the name away, by text.
        ListingCase{
            "dotdot_after_a_file", {"--full-path", "$R/top.bin/.."}, {"top.bin\t$R/top.bin"}},
        ListingCase{"dot_segments", {"--full-path", "$R/./sub/../."}, {"top.bin\t$R/top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

// No FOLDER lists the current folder; several are listed one after another.
INSTANTIATE_TEST_SUITE_P(
    Folders, Listing,
    ::testing::Values(
        ListingCase{
            "no_folder_is_current", {"--full-path"}, {"inner.txt\t$R/sub/inner.txt"}, "sub"},
        ListingCase{
            "relative_folder", {"--full-path", "deeper"}, {"leaf\t$R/sub/deeper/leaf"}, "sub"},
        ListingCase{"several", {"$R/sub", "$R", "$R/sub/deeper"}, {"inner.txt", "leaf", "top.bin"}},
        // Each folder has its own walked-once set: sub is walked on its own and again
        // inside the root.
        ListingCase{"each_walked_once_per_folder",
                    {"-r", "$R/sub", "$R"},
                    {"inner.txt", "inner.txt", "leaf", "leaf", "top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, SeveralFoldersComeOneAfterAnother) {
    TestTree tree(kTree);
    const std::string a = tree.path("sub"), b = tree.root();
    const Result first = RunList({"--show", "both", "--full-path", a});
    const Result second = RunList({"--show", "both", "--full-path", b});
    const Result both = RunList({"--show", "both", "--full-path", a, b});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, first.out + second.out);
    EXPECT_FALSE(first.out.empty());
    EXPECT_FALSE(second.out.empty());
}

TEST(TavrinList, WholeListingInWalkingOrder) {
    TestTree tree(R"(
d sub 1336122420
f sub/inner.txt 42 1336122420
f top.bin 5000000000 1336122479
)");
    const std::string r = tree.root();
    const Result result =
        RunList({"--show", "both", "--recursive", "--full-path", "--size", "--date", r});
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
    const Result a =
        RunList({"--full-path", "--size", "--date", "-r", "--show", "both", tree.root()});
    const Result b =
        RunList({"--date", tree.root(), "--show", "both", "--size", "--recursive", "--full-path"});
    EXPECT_EQ(a.status, 0);
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
}

// The full paths name the folder that was walked: "farlink/.." is the folder holding
// farlink, as cd takes it, not the folder where the link's target lies.
TEST(TavrinList, DotDotAfterALinkListsTheFolderThePathsName) {
    TestTree tree("d far\nd far/deep\nd far/deep/x\nf far/deep/in-deep 1\nd st\n");
    const std::string root = RealPath(tree.root());
    tree.link("st/farlink", root + "/far/deep/x");
    RunSetup setup;
    setup.cwd = root + "/st";
    const Result r = RunList({"--full-path", "--show", "both", "farlink/.."}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "farlink/\t" + root + "/st/farlink\n");
}

// From "/" a relative folder's paths start with one separator.
TEST(TavrinList, RelativeFolderFromTheRoot) {
    TestTree tree("f a 1\n");
    const std::string root = RealPath(tree.root());
    RunSetup setup;
    setup.cwd = "/";
    const Result r = RunList({"--full-path", root.substr(1)}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a\t" + root + "/a\n");
}

// Thousands of separators are the root, however long the text.
TEST(TavrinList, ThousandsOfSeparatorsAreTheRoot) {
    const Result plain = RunList({"--show", "folders", "--full-path", "/"});
    const Result slashes = RunList({"--show", "folders", "--full-path", std::string(5000, '/')});
    EXPECT_EQ(slashes.status, plain.status);
    EXPECT_EQ(slashes.err, "");
    EXPECT_EQ(slashes.out, plain.out);
    EXPECT_NE(plain.out.find("tmp/\t/tmp\n"), std::string::npos) << plain.out;
}

// A start folder past PATH_MAX (20 names of 250 bytes) is found and listed.
TEST(TavrinList, StartFolderPastPathMax) {
    TestTree tree;
    const std::string name(250, 'n');
    int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string path = RealPath(tree.root());
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        path += "/" + name;
    }
    close(openat(fd, "end", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_GT(path.size(), 4096u);
    const Result r = RunList({"--full-path", path});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "end\t" + path + "/end\n");
    // TestTree's clean-up stops at PATH_MAX: take the chain apart by descriptor.
    for (int depth = 20; depth > 0; --depth) {
        unlinkat(fd, depth == 20 ? "end" : name.c_str(), depth == 20 ? 0 : AT_REMOVEDIR);
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = parent;
    }
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    close(fd);
}

TEST(TavrinList, OneFileSystemListsButDoesNotEnterOtherDevices) {
    const char* other = "/proc/sys/kernel/random";
    struct stat st {};
    if (stat(other, &st) != 0) GTEST_SKIP() << other << " is not here";
    TestTree tree("d sub\nf sub/a 1\n");
    tree.link("elsewhere", other);
    const Result within = RunList({"-x", "-r", "--show", "both", tree.root()});
    EXPECT_EQ(within.status, 0);
    EXPECT_EQ(SortedLines(within.out), (std::vector<std::string>{"a", "elsewhere/", "sub/"}));
    const Result across = RunList({"-r", "--show", "both", tree.root()});
    EXPECT_NE(across.out.find("\nboot_id\n"), std::string::npos) << across.out;
}

// The text form is for reading: a backslash in a name is copied, so a name holding
// a backslash and three digits reads like an escaped control byte (-0 tells them apart).
TEST(TavrinList, TextFormEscapesControlBytesOnly) {
    TestTree tree;
    tree.file("tab\there", 1);
    tree.file("new\nline", 1);
    tree.file("looks\\011escaped", 1);
    tree.file("back\\slash", 1);
    const Result r = RunList({tree.root()});
    EXPECT_EQ(SortedLines(r.out), (std::vector<std::string>{"back\\slash", "looks\\011escaped",
                                                            "new\\012line", "tab\\011here"}));
}

// ---------------------------------------------------------------------------
// -0: every field raw and followed by a NUL; the number of fields per entry is
// fixed by the columns, so the output splits back into the files' real bytes.

struct NulCase {
    const char* label;
    std::vector<std::string> columns;
};

void PrintTo(const NulCase& c, std::ostream* os) { *os << c.label; }

class NulSeparated : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulSeparated, FieldsSplitBackIntoTheRealBytes) {
    struct Entry {
        std::string folder, name;
        bool isFolder;
        std::int64_t size;
    };
    const std::vector<Entry> entries{
        {"", "plain", false, 3},
        {"", "tab\there", false, 11},
        {"", "new\nline", false, 12},
        {"", "back\\slash", false, 13},
        {"", "looks\\011escaped", false, 14},
        {"", "bad\xff\xfe utf8", false, 15},
        {"", "dir\twith\ntab", true, 0},
        {"dir\twith\ntab", "in\\ner", false, 16},
    };
    TestTree tree;
    const std::string root = RealPath(tree.root());
    for (const Entry& e : entries) {
        const std::string relative = e.folder.empty() ? e.name : e.folder + "/" + e.name;
        if (e.isFolder) {
            tree.folder(relative);
        } else {
            tree.file(relative, e.size);
        }
    }
    for (const Entry& e : entries)
        tree.setTime(e.folder.empty() ? e.name : e.folder + "/" + e.name, 1336122420);

    const auto& columns = GetParam().columns;
    std::vector<std::string> args{"-0", "--show", "both", "-r"};
    args.insert(args.end(), columns.begin(), columns.end());
    args.push_back(root);
    const Result r = RunList(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    ASSERT_EQ(r.out.back(), '\0');

    // Split as xargs -0 -n K would.
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < r.out.size();) {
        const std::size_t end = r.out.find('\0', start);
        fields.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    const std::size_t k = 1 + columns.size();
    ASSERT_EQ(fields.size() % k, 0u);
    std::vector<std::vector<std::string>> got;
    for (std::size_t i = 0; i < fields.size(); i += k)
        got.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                         fields.begin() + static_cast<std::ptrdiff_t>(i + k));

    std::vector<std::vector<std::string>> expected;
    for (const Entry& e : entries) {
        std::vector<std::string> row{e.name + (e.isFolder ? "/" : "")};
        const std::string folder = e.folder.empty() ? root : root + "/" + e.folder;
        for (const std::string& c : columns) {
            if (c == "--full-path") row.push_back(folder + "/" + e.name);
            if (c == "--size") row.push_back(e.isFolder ? "-" : std::to_string(e.size));
            if (c == "--date") row.push_back("2012-05-04 09:07");
        }
        expected.push_back(row);
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

// Columns in the order given here are the order they come out in.
INSTANTIATE_TEST_SUITE_P(
    Columns, NulSeparated,
    ::testing::Values(NulCase{"names_only", {}}, NulCase{"full_path", {"--full-path"}},
                      NulCase{"size", {"--size"}}, NulCase{"size_and_date", {"--size", "--date"}},
                      NulCase{"every_column", {"--full-path", "--size", "--date"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, NulSeparatedLongFormAndNoLineBreaks) {
    TestTree tree("f a 1\nf b 2\n");
    const Result shortForm = RunList({"-0", "--size", tree.root()});
    const Result longForm = RunList({"--null", "--size", tree.root()});
    EXPECT_EQ(shortForm.out, longForm.out);
    const bool aFirst = tree.readdirOrder("")[0] == "a";
    const std::string a(
        "a\0"
        "1\0",
        4),
        b("b\0"
          "2\0",
          4);
    EXPECT_EQ(shortForm.out, aFirst ? a + b : b + a);
}

// A folder whose name looks like a switch, after "--".
TEST(TavrinList, FolderNamedLikeASwitch) {
    TestTree tree("d -r\nf -r/in-r 1\n");
    RunSetup setup;
    setup.cwd = tree.root();
    const Result r = RunList({"--", "-r"}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "in-r\n");
}

// ---------------------------------------------------------------------------
// Messages: one form, "tavrin-list: ...", and the exit status.

struct ErrorCase {
    const char* label;
    std::vector<std::string> args;  // "$FILE" is a file, "$R" the tree's root
    std::string err;                // all of stderr; for usage errors, a part of the first line
    bool usage = false;             // a usage error: the text and a pointer to --help
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, ExitTwoWithAMessageAndNoOutput) {
    TestTree tree("f afile 1\n");
    const ErrorCase& c = GetParam();
    std::vector<std::string> args;
    for (const auto& a : c.args)
        args.push_back(Replace(Replace(a, "$FILE", tree.path("afile")), "$R", tree.root()));
    const Result r = RunList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    if (!c.usage) {
        EXPECT_EQ(r.err, Replace(Replace(c.err, "$FILE", tree.path("afile")), "$R", tree.root()));
        return;
    }
    std::istringstream in(r.err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0].rfind("tavrin-list: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.err), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "tavrin-list: try 'tavrin-list --help' for more information");
}

INSTANTIATE_TEST_SUITE_P(
    StartFolders, Errors,
    ::testing::Values(
        ErrorCase{"empty", {""}, "tavrin-list: cannot access '': No such file or directory\n"},
        ErrorCase{"missing",
                  {"/no/such/folder"},
                  "tavrin-list: cannot access '/no/such/folder': No such file or directory\n"},
        ErrorCase{"a_file", {"$FILE"}, "tavrin-list: cannot access '$FILE': Not a directory\n"},
        ErrorCase{
            "below_a_file", {"$FILE/x"}, "tavrin-list: cannot access '$FILE/x': Not a directory\n"},
        ErrorCase{
            "name_too_long",
            {"$R/" + std::string(300, 'n')},
            "tavrin-list: cannot access '$R/" + std::string(300, 'n') + "': File name too long\n"},
        // A newline in the name cannot forge a second message.
        ErrorCase{"control_bytes_escaped",
                  {"/no\nsuch"},
                  "tavrin-list: cannot access '/no\\012such': No such file or directory\n"},
        ErrorCase{"every_one_named",
                  {"/no/a", "$FILE", "/no/b"},
                  "tavrin-list: cannot access '/no/a': No such file or directory\n"
                  "tavrin-list: cannot access '$FILE': Not a directory\n"
                  "tavrin-list: cannot access '/no/b': No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Usage, Errors,
    ::testing::Values(
        ErrorCase{"unknown_option", {"--colour", "/"}, "--colour", true},
        ErrorCase{"unknown_show", {"--show", "everything", "/"}, "--show", true},
        ErrorCase{"show_without_value", {"--show"}, "--show", true},
        ErrorCase{"max_depth_without_recursive",
                  {"--max-depth", "2", "/"},
                  "--max-depth requires --recursive",
                  true},
        ErrorCase{"max_depth_zero", {"-r", "--max-depth", "0", "/"}, "--max-depth", true},
        ErrorCase{"max_depth_negative", {"-r", "--max-depth", "-3", "/"}, "--max-depth", true},
        ErrorCase{
            "max_depth_not_a_number", {"-r", "--max-depth", "deep", "/"}, "--max-depth", true},
        ErrorCase{"threads_too_many", {"-j", "257", "/"}, "--threads", true},
        ErrorCase{"threads_negative", {"--threads", "-1", "/"}, "--threads", true},
        ErrorCase{"threads_not_a_number", {"-j", "many", "/"}, "--threads", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Several folders: each is listed; the exit status is the worst of them.
TEST(TavrinList, WorstStatusOfSeveralFolders) {
    TestTree tree("f a 1\n");
    const Result r = RunList({"/no/such", tree.root(), "/no/such/either"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "a\n");
    EXPECT_EQ(r.err,
              "tavrin-list: cannot access '/no/such': No such file or directory\n"
              "tavrin-list: cannot access '/no/such/either': No such file or directory\n");
}

TEST(TavrinList, HelpAndVersion) {
    const Result help = RunList({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tavrin-list"), std::string::npos);
    for (const char* option :
         {"--show", "--recursive", "--full-path", "--size", "--date", "--hidden", "--max-depth",
          "--one-file-system", "--null", "--threads", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    for (const char* flag : {"-V", "--version"}) {
        const Result version = RunList({flag});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string("tavrin-list ") + tavrin::kVersion + "\n");
    }
    EXPECT_EQ(std::string(tavrin::kVersion), "1.1.0.0");
}

TEST(TavrinList, LocaleTimeSeparator) {
    TestTree tree("f a 1 1336122420\n");
    locale_t finnish = newlocale(LC_TIME_MASK, "fi_FI.UTF-8", nullptr);
    if (finnish == nullptr) GTEST_SKIP() << "fi_FI.UTF-8 not generated";
    freelocale(finnish);
    const Result r = RunList({"--date", tree.root()}, {{"LC_ALL=fi_FI.UTF-8", "TZ=UTC"}});
    EXPECT_EQ(r.out, "a\t2012-05-04 09.07\n");
}

// A two-byte separator (EUC-KR) is written whole, in the locale's own set.
TEST(TavrinList, MultibyteLocaleTimeSeparator) {
    TestTree tree("f a 1 1336122420\n");
    std::vector<std::string> env{"LC_ALL=ko_KR.EUC-KR", "TZ=UTC"};
    locale_t korean = newlocale(LC_ALL_MASK, "ko_KR.EUC-KR", nullptr);
    TestTree generated;
    if (korean == nullptr) {
        const std::string made = generated.path("ko_KR.EUC-KR");
        const std::string command = "localedef -i ko_KR -f EUC-KR '" + made + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "ko_KR.EUC-KR is not installed and localedef cannot make it";
        env.push_back("LOCPATH=" + generated.root());
    } else {
        freelocale(korean);
    }
    const Result r = RunList({"--date", tree.root()}, {env});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "a\t2012-05-04 09\xbd\xc3"
              "07\n");
}

// Unprivileged runs (a copy of the program the user nobody can reach): folders that
// cannot be read or reached, alone and among others.
struct UnprivilegedCase {
    const char* label;
    std::vector<std::string> args;  // "$R" the tree's root
    int status;
    std::vector<std::string> lines;  // sorted
    std::string err;
};

void PrintTo(const UnprivilegedCase& c, std::ostream* os) { *os << c.label; }

class Unprivileged : public ::testing::TestWithParam<UnprivilegedCase> {};

TEST_P(Unprivileged, ReportsAndExits) {
    const UnprivilegedCase& c = GetParam();
    TestTree tree(
        "d t\nd t/locked\nf t/locked/secret 1\nd t/open\nf t/open/visible 1\n"
        "d t/closed\nd t/closed/inner\nd io\n");
    ASSERT_EQ(chmod(tree.path("t/locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.path("t/closed").c_str(), 0700), 0);
    const std::string outPath = tree.path("io/out"), errPath = tree.path("io/err");
    TestTree bin;
    const std::string program = bin.path("tavrin-list");
    std::filesystem::copy_file(TAVRIN_LIST_PATH, program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    for (const auto& p : {outPath, errPath}) {
        tree.file(p.substr(tree.root().size() + 1), 0);
        ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    }
    std::vector<std::string> args{program};
    for (const auto& a : c.args) args.push_back(Replace(a, "$R", tree.root()));
    const int status = tavrin::test::RunUnprivileged([&] {
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        return 127;
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(SortedLines(ReadFile(outPath)), c.lines);
    EXPECT_EQ(ReadFile(errPath), Replace(c.err, "$R", tree.root()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unprivileged,
    ::testing::Values(
        UnprivilegedCase{"unreadable_folder",
                         {"--show", "both", "-r", "$R/t"},
                         1,
                         {"closed/", "locked/", "open/", "visible"},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"
                         "tavrin-list: cannot read folder '$R/t/closed': Permission denied\n"},
        UnprivilegedCase{"unreadable_start_folder",
                         {"$R/t/locked", "$R/t/open"},
                         1,
                         {"visible"},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"},
        UnprivilegedCase{"unreachable_start_folder",
                         {"$R/t/closed/inner"},
                         2,
                         {},
                         "tavrin-list: cannot access '$R/t/closed/inner': Permission denied\n"},
        UnprivilegedCase{"unreadable_then_missing",
                         {"$R/t/locked", "$R/none"},
                         2,
                         {},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"
                         "tavrin-list: cannot access '$R/none': No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The current folder deleted under the command: a relative folder names nothing
// sure, so nothing is built on a guess; absolute folders are still listed.
struct GoneCase {
    const char* label;
    std::vector<std::string> args;  // "$R" the tree's root
    std::string out;
    std::string err;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.label; }

class CurrentFolderGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(CurrentFolderGone, SaysSoAndExitsTwo) {
    TestTree tree("d g\nd kept\nf kept/k 1\n");
    std::vector<std::string> args{TAVRIN_LIST_PATH};
    for (const auto& a : GetParam().args) args.push_back(Replace(a, "$R", tree.root()));
    TestTree io;
    const std::string outPath = io.path("out"), errPath = io.path("err");
    const std::string gone = tree.path("g");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(125);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadFile(outPath), GetParam().out);
    EXPECT_EQ(ReadFile(errPath), GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentFolderGone,
    ::testing::Values(
        GoneCase{"dot",
                 {"."},
                 "",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"},
        GoneCase{"no_folder",
                 {"--full-path"},
                 "",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"},
        GoneCase{"relative",
                 {"--full-path", "../kept"},
                 "",
                 "tavrin-list: cannot access '../kept': the current folder cannot be found\n"},
        GoneCase{"absolute_still_listed",
                 {".", "$R/kept"},
                 "k\n",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, FullDiskIsAnError) {
    TestTree tree("f a 1\n");
    RunSetup setup;
    setup.stdoutPath = "/dev/full";
    const Result r = RunList({tree.root()}, setup);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-list: write error: No space left on device\n");
}

TEST(TavrinList, ClosedPipeEndsQuietly) {
    TestTree tree;
    for (int i = 0; i < 2000; ++i) tree.file("file-with-a-longish-name-" + std::to_string(i), i);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // nobody will read
    RunSetup setup;
    setup.stdoutFd = fds[1];
    const Result r = RunList({"--full-path", tree.root()}, setup);
    close(fds[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
}

}  // namespace
