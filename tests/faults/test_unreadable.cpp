// Folders that cannot be read: whatever fails, that folder (or the part of it not
// read) is all that is missing, the failure is told once, and every handle and
// read the walker started is ended. Here through a scripted enumeration; real
// folders without permission are walked as nobody in test_unreadable_as_nobody.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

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
        SwitchColumn(request.columns, Column::kPath, true);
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
    SwitchColumn(request.columns, Column::kPath, true);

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

}  // namespace
}  // namespace tavrin::faults
