// Folders that cannot be read: whatever fails, that folder (or the part of it not
// read) is all that is missing, the failure is told once, and every handle and
// read the walker started is ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <tuple>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

// ---------------------------------------------------------------------------
// Scripted failures through a fake enumeration.

constexpr std::string_view kScriptedTree = R"(
d a
f a/x 1
d a/sub
f a/sub/y 2
f a/z 3
d b
f b/w 4
d b/deep
d b/deep/er
f b/deep/er/v 5
f top 6
)";

// The whole walk of kScriptedTree, in walking order.
const std::vector<std::string> kWholeScriptedWalk = {"a/",      "b/",         "top",        "a/x",
                                                     "a/sub/",  "a/z",        "a/sub/y",    "b/w",
                                                     "b/deep/", "b/deep/er/", "b/deep/er/v"};

std::string ScriptedLine(std::string_view relative) {
    const bool folder = relative.back() == '/';
    std::string_view path = folder ? relative.substr(0, relative.size() - 1) : relative;
    const std::size_t slash = path.rfind('/');
    std::string line(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (folder) line.push_back('/');
    return line + "\t" + std::string(ScriptedEnumeration::kRoot) + "/" + std::string(path);
}

std::vector<std::string> WalkWithout(std::initializer_list<std::string_view> missing) {
    std::vector<std::string> lines;
    for (const std::string& relative : kWholeScriptedWalk) {
        if (std::find(missing.begin(), missing.end(), relative) == missing.end()) {
            lines.push_back(relative);
        }
    }
    return lines;
}

struct ScriptedCase {
    const char* name;
    std::function<void(ScriptedEnumeration&)> script;
    int maxOpenFolders;
    std::vector<std::string> expected;  // relative paths, walking order
    std::vector<Report> reports;        // folder paths relative to the root
};

std::string RootPlus(std::string_view relative) {
    std::string path(ScriptedEnumeration::kRoot);
    if (!relative.empty()) path += "/" + std::string(relative);
    return path;
}

const ScriptedCase kScriptedCases[] = {
    {"EverythingReadable", [](ScriptedEnumeration&) {}, 16, kWholeScriptedWalk, {}},
    {"FolderCannotBeOpened",
     [](ScriptedEnumeration& e) { e.failOpen("a", EACCES); },
     16,
     WalkWithout({"a/x", "a/sub/", "a/z", "a/sub/y"}),
     {{"a", EACCES}}},
    {"ReadCannotStart",
     [](ScriptedEnumeration& e) { e.failStart("a/sub", EIO); },
     16,
     WalkWithout({"a/sub/y"}),
     {{"a/sub", EIO}}},
    // What was read before the failure stands, sub-folders met so far included.
    {"ReadFailsMidFolder",
     [](ScriptedEnumeration& e) { e.failNextAfter("a", 2, EIO); },
     16,
     WalkWithout({"a/z"}),
     {{"a", EIO}}},
    {"ReadFailsAtFirstEntry",
     [](ScriptedEnumeration& e) { e.failNextAfter("b", 0, EIO); },
     16,
     WalkWithout({"b/w", "b/deep/", "b/deep/er/", "b/deep/er/v"}),
     {{"b", EIO}}},
    {"DeepestFolderVanished",
     [](ScriptedEnumeration& e) { e.failOpen("b/deep/er", ENOENT); },
     16,
     WalkWithout({"b/deep/er/v"}),
     {{"b/deep/er", ENOENT}}},
    {"StartFolderCannotBeOpened",
     [](ScriptedEnumeration& e) { e.failOpen("", EACCES); },
     16,
     {},
     {{"", EACCES}}},
    {"StartFolderReadFailsMidway",
     [](ScriptedEnumeration& e) { e.failNextAfter("", 1, EIO); },
     16,
     {"a/", "a/x", "a/sub/", "a/z", "a/sub/y"},
     {{"", EIO}}},
    {"SeveralFailures",
     [](ScriptedEnumeration& e) {
         e.failOpen("a", EACCES);
         e.failStart("b/deep", EIO);
     },
     16,
     {"a/", "b/", "top", "b/w", "b/deep/"},
     {{"a", EACCES}, {"b/deep", EIO}}},
    {"NoWayBackUpWithTwoHandles",
     [](ScriptedEnumeration& e) { e.failOpenParent(); },
     2,
     kWholeScriptedWalk,
     {}},
    {"DescriptorsRunOut",
     [](ScriptedEnumeration& e) { e.limitHandles(3); },
     16,
     kWholeScriptedWalk,
     {}},
    {"DescriptorsRunOutAndNoWayBackUp",
     [](ScriptedEnumeration& e) {
         e.limitHandles(3);
         e.failOpenParent();
     },
     16,
     kWholeScriptedWalk,
     {}},
};

void PrintTo(const ScriptedCase& c, std::ostream* os) { *os << c.name; }

class ScriptedFailure : public testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedFailure, ListsEverythingElseAndReportsTheFolder) {
    const ScriptedCase& c = GetParam();
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ScriptedEnumeration enumeration(kScriptedTree);
        c.script(enumeration);
        ListingRequest request;
        request.folder = std::string(ScriptedEnumeration::kRoot);
        request.show = kShowFilesAndFolders;
        request.scanSubFolders = true;
        request.columns.fullPath = true;
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(request, sink,
                   {.enumeration = &enumeration,
                    .observer = &observer,
                    .limits = WalkLimits{c.maxOpenFolders, threads, threads}});

        std::vector<std::string> expected;
        for (const std::string& relative : c.expected) expected.push_back(ScriptedLine(relative));
        EXPECT_EQ(sink.lines, expected);
        std::vector<Report> reports;
        for (const Report& r : c.reports) reports.push_back({RootPlus(r.folder), r.error});
        EXPECT_EQ(observer.reports, reports);

        EXPECT_EQ(enumeration.misuses(), std::vector<std::string>{});
        EXPECT_EQ(enumeration.openHandles(), 0) << "handles left open";
        EXPECT_FALSE(enumeration.reading()) << "a read was never closed";
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, ScriptedFailure, testing::ValuesIn(kScriptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sink that throws ends the walk with every handle and read released.
TEST(ScriptedFailure, ThrowingSinkReleasesEverything) {
    for (const int threads : {1, 8}) {
        for (const long at : {0L, 4L, 10L}) {
            ScriptedEnumeration enumeration(kScriptedTree);
            ListingRequest request;
            request.folder = std::string(ScriptedEnumeration::kRoot);
            request.show = kShowFilesAndFolders;
            request.scanSubFolders = true;
            CollectingSink sink;
            sink.throwAt = at;
            EXPECT_THROW(ListFolder(request, sink,
                                    {.enumeration = &enumeration,
                                     .limits = WalkLimits{2, threads, threads}}),
                         std::runtime_error);
            EXPECT_EQ(static_cast<long>(sink.lines.size()), at);
            EXPECT_EQ(enumeration.misuses(), std::vector<std::string>{});
            EXPECT_EQ(enumeration.openHandles(), 0) << threads << " threads, throw at " << at;
            EXPECT_FALSE(enumeration.reading());
        }
    }
}

// ---------------------------------------------------------------------------
// A deep scripted tree under tiny handle caps, with and without a way back up by
// "..", and with scarce descriptors: the same lines as with plenty of handles, and
// never more handles open than the cap allows (the cap, plus the one being opened
// and the one on the way back).

struct CapCase {
    const char* name;
    int maxOpenFolders;
    bool openParentFails;
    int handleLimit;
};

const CapCase kCapCases[] = {
    {"CapTwo", 2, false, 1 << 20},
    {"CapThree", 3, false, 1 << 20},
    {"CapTwoNoWayBackUp", 2, true, 1 << 20},
    {"CapThreeNoWayBackUp", 3, true, 1 << 20},
    {"DefaultCapFiveDescriptors", 16, false, 5},
    {"DefaultCapFiveDescriptorsNoWayBackUp", 16, true, 5},
};

std::string DeepScriptedTree() {
    // Three levels of three folders, each with a chain of 30 below it, files all
    // along, and a link back up from the bottom of every chain.
    std::string text;
    std::vector<std::string> level{""};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> nextLevel;
        for (const std::string& parent : level) {
            for (const char* name : {"p", "q", "r"}) {
                const std::string path = parent.empty() ? name : parent + "/" + name;
                text += "d " + path + "\nf " + path + "/file 1\n";
                nextLevel.push_back(path);
            }
        }
        level = nextLevel;
    }
    for (const std::string& top : level) {
        std::string path = top;
        for (int i = 0; i < 30; ++i) {
            path += "/c";
            text += "d " + path + "\nf " + path + "/f" + std::to_string(i) + " 2\n";
        }
        text += "l " + path + "/up " + top + "\n";
    }
    return text;
}

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class ScriptedCaps : public testing::TestWithParam<CapCase> {};

TEST_P(ScriptedCaps, SameLinesWithinTheCap) {
    const CapCase& c = GetParam();
    const std::string tree = DeepScriptedTree();
    ListingRequest request;
    request.folder = std::string(ScriptedEnumeration::kRoot);
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns.fullPath = true;

    ScriptedEnumeration plenty(tree);
    CollectingSink reference;
    ListFolder(request, reference, {.enumeration = &plenty, .limits = WalkLimits{1 << 20, 1}});
    ASSERT_GT(reference.lines.size(), 800u);

    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ScriptedEnumeration scarce(tree);
        if (c.openParentFails) scarce.failOpenParent();
        scarce.limitHandles(c.handleLimit);
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(request, sink,
                   {.enumeration = &scarce,
                    .observer = &observer,
                    .limits = WalkLimits{c.maxOpenFolders, threads, threads}});

        EXPECT_EQ(sink.lines, reference.lines);
        EXPECT_EQ(observer.reports, std::vector<Report>{});
        EXPECT_EQ(scarce.misuses(), std::vector<std::string>{});
        EXPECT_EQ(scarce.openHandles(), 0);
        // Each worker holds one handle at most, besides the writer's own, and
        // read-ahead may keep a bounded number for opening sub-folders by name.
        EXPECT_LE(
            scarce.peakHandles(),
            std::min(c.maxOpenFolders + 2 + (threads > 1 ? threads - 1 + kMaxKeptFolderHandles : 0),
                     c.handleLimit));
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, ScriptedCaps, testing::ValuesIn(kCapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Real folders without permission, walked as an unprivileged user (root reads
// everything, and the tests run as root in CI).

constexpr std::string_view kLockedTree = R"(
d a
f a/1 3
d a/locked
f a/locked/secret 5
d a/locked/inner
f a/locked/inner/x 1
d a/open
f a/open/o 2
l a/open/link-into-locked ../locked/secret
d b
f b/2 4
f top 7
)";

const std::vector<std::string> kAlwaysListed = {"a/",         "a/1|3", "a/locked/", "a/open/",
                                                "a/open/o|2", "b/",    "b/2|4",     "top|7"};

struct LockedCase {
    const char* name;
    mode_t mode;
    std::vector<std::string> alsoListed;  // from inside the locked folder, and the link
    std::vector<Report> reports;          // relative to the tree; in any order
};

// Where the link into the locked folder cannot be followed, it is listed as a file
// with its own size, and named itself, not the folder it is in (which was read).
const LockedCase kLockedCases[] = {
    {"NoPermissionAtAll",
     0000,
     {"a/open/link-into-locked|16"},
     {{"a/locked", EACCES}, {"a/open/link-into-locked", EACCES, true}}},
    {"SearchWithoutRead", 0111, {"a/open/link-into-locked|5"}, {{"a/locked", EACCES}}},
    // Its names can be read, but nothing inside can be examined or entered.
    {"ReadWithoutSearch",
     0444,
     {"a/locked/secret|0", "a/locked/inner/", "a/open/link-into-locked|16"},
     // The names are kept, each entry that could not be examined named.
     {{"a/locked/secret", EACCES, true},
      {"a/locked/inner", EACCES, true},
      {"a/locked/inner", EACCES},
      {"a/open/link-into-locked", EACCES, true}}},
};

std::vector<Report> Sorted(std::vector<Report> reports) {
    std::sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) {
        return std::tie(a.folder, a.entry) < std::tie(b.folder, b.entry);
    });
    return reports;
}

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class UnreadableFolder : public testing::TestWithParam<LockedCase> {};

TEST_P(UnreadableFolder, SiblingsAndTheRestAreListedWhole) {
    const LockedCase& c = GetParam();
    test::TestTree tree(kLockedTree);
    ASSERT_EQ(chmod(tree.path("a/locked").c_str(), c.mode), 0);

    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns.fullPath = true;
    request.columns.size = true;
    const WalkOutcome walk = WalkInChild(request, {60, true, std::nullopt});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status);

    std::vector<std::string> expected;
    for (const auto& item : kAlwaysListed) expected.push_back(ExpectedLine(tree.root(), item));
    for (const auto& item : c.alsoListed) expected.push_back(ExpectedLine(tree.root(), item));
    const auto [actual, wanted] = Comparable(walk.lines, expected);
    EXPECT_EQ(actual, wanted);
    std::vector<Report> reports;
    for (const Report& r : c.reports) reports.push_back({tree.path(r.folder), r.error, r.entry});
    EXPECT_EQ(Sorted(walk.reports), Sorted(reports));
}

INSTANTIATE_TEST_SUITE_P(Walk, UnreadableFolder, testing::ValuesIn(kLockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The command prints every other line, names the folder on stderr, and exits 1.
TEST(UnreadableFolderCommand, PrintsTheRestNamesTheFolderAndExitsOne) {
    test::TestTree tree(kLockedTree);
    ASSERT_EQ(chmod(tree.path("a/locked").c_str(), 0), 0);
    // A copy the unprivileged user can run, wherever the build folder is.
    test::TestTree bin;
    const std::string program = bin.path("tavrin-list");
    std::filesystem::copy_file(ListProgramPath(), program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);

    MemoryFile out, err;
    ProgramRun run;
    run.program = program;
    run.arguments = {"--show", "both", "--recursive", "--size", "--full-path", tree.root()};
    run.stdoutFd = out.fd();
    run.stderrFd = err.fd();
    run.unprivileged = true;
    const int status = RunProgram(run).status;
    EXPECT_EQ(status, 1) << DescribeStatus(status);
    // In walking order, which is the file system's.
    std::string messages;
    for (const std::string& name : tree.readdirOrder("a")) {
        if (name == "locked") {
            messages += "tavrin-list: cannot read folder '" + tree.path("a/locked") +
                        "': Permission denied\n";
        } else if (name == "open") {
            messages += "tavrin-list: cannot access '" + tree.path("a/open/link-into-locked") +
                        "': Permission denied\n";
        }
    }
    EXPECT_EQ(err.contents(), messages);

    std::vector<std::string> lines;
    const std::string text = out.contents();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> expected;
    for (const auto& item : kAlwaysListed) expected.push_back(ExpectedLine(tree.root(), item));
    expected.push_back(ExpectedLine(tree.root(), "a/open/link-into-locked|16"));
    const auto [actual, wanted] = Comparable(lines, expected);
    EXPECT_EQ(actual, wanted);
}

}  // namespace
}  // namespace tavrin::faults
