// The walk with worker threads reading ahead gives byte for byte the lines and the
// reports of the single-threaded walk: on fixture trees (links, loops, shared
// targets, unreadable folders) and on generated random trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;
using test::RecordingObserver;
using test::Report;

struct Walk {
    std::vector<std::string> lines;
    std::vector<Report> reports;
    std::vector<std::string> entered;
    friend bool operator==(const Walk&, const Walk&) = default;
};

// `runningAtFirst` -1: every worker works from the start; 0: as the walk chooses
// for this machine.
Walk WalkWith(const ListingRequest& request, int threads, int maxOpenFolders = 16,
              int runningAtFirst = -1) {
    CollectingSink sink;
    RecordingObserver observer;
    const int running = runningAtFirst < 0 ? threads : runningAtFirst;
    ListFolder(request, sink,
               {.observer = &observer, .limits = WalkLimits{maxOpenFolders, threads, running}});
    return {sink.lines, observer.reports, observer.entered};
}

// The columns of a walk: names alone and name + path need no stat (their folders
// are read ahead in parallel too), every column a stat of each entry.
enum class Columns { kNames, kPaths, kAll };
constexpr Columns kEachColumns[] = {Columns::kNames, Columns::kPaths, Columns::kAll};

ListingRequest Everything(const std::string& folder, Columns columns, bool hidden = false) {
    ListingRequest request;
    request.folder = folder;
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    if (columns == Columns::kPaths) request.columns = ColumnsOf({.fullPath = true});
    if (columns == Columns::kAll) request.columns = ColumnsOf({true, true, true});
    request.showHidden = hidden;
    return request;
}
ListingRequest Everything(const std::string& folder, bool allColumns, bool hidden = false) {
    return Everything(folder, allColumns ? Columns::kAll : Columns::kNames, hidden);
}

// The same walk at 2, 8 and 16 threads as at 1, with several handle caps.
void ExpectSameAtEveryThreadCount(const ListingRequest& request, std::size_t atLeast = 1) {
    const Walk reference = WalkWith(request, 1);
    EXPECT_GE(reference.lines.size(), atLeast);
    for (const int threads : {2, 8, 16}) {
        for (const int cap : {2, 16}) {
            const Walk walk = WalkWith(request, threads, cap);
            EXPECT_EQ(walk.lines, reference.lines) << threads << " threads, cap " << cap;
            EXPECT_EQ(walk.reports, reference.reports) << threads << " threads, cap " << cap;
            EXPECT_EQ(walk.entered, reference.entered) << threads << " threads, cap " << cap;
        }
        const Walk paced = WalkWith(request, threads, 16, 0);
        EXPECT_EQ(paced.lines, reference.lines) << threads << " threads, paced";
        EXPECT_EQ(paced.reports, reference.reports) << threads << " threads, paced";
    }
}

struct FixtureCase {
    const char* label;
    const char* tree;
    std::size_t lines;  // at least, with everything shown
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.label; }

const FixtureCase kFixtures[] = {
    {"links_loops_and_shared_targets", R"(
d real
f real/inside 1
d real/deeper
f real/deeper/x 2
l real/up ..
l real/self .
l one real
l two real/deeper
l three real
l self self
l dangling missing
l filelink real/inside
d other
l other/back ../real
l other/root ..
f .hidden 3
d .hid
f .hid/y 1
)",
     12},
    {"wide", R"(
d w1
d w2
d w3
d w4
d w5
d w6
d w7
d w8
f w1/a 1
f w2/b 2
f w3/c 3
d w4/x
d w4/x/y
f w4/x/y/z 4
f w8/last 5
)",
     15},
};

class SameAtEveryThreadCount : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SameAtEveryThreadCount, Fixture) {
    test::ScopedTimeZone tz("Europe/Helsinki");
    test::TestTree tree(GetParam().tree);
    for (const Columns columns : kEachColumns) {
        for (const bool hidden : {false, true}) {
            ExpectSameAtEveryThreadCount(Everything(tree.root(), columns, hidden),
                                         GetParam().lines);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, SameAtEveryThreadCount, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

// A random tree: folders, files, links to folders anywhere (ancestors included),
// broken links, hidden names, all from one seed.
void BuildRandomTree(test::TestTree& tree, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> folders{""};
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int i = 0; i < 400; ++i) {
        const std::string& parent = folders[pick(folders.size())];
        const std::string name = (pick(10) == 0 ? "." : "") + std::string("n") + std::to_string(i);
        const std::string path = parent.empty() ? name : parent + "/" + name;
        switch (pick(8)) {
            case 0:
            case 1:
            case 2:
                tree.folder(path);
                folders.push_back(path);
                break;
            case 3: {
                tree.link(path, tree.path(folders[pick(folders.size())]));
                break;
            }
            case 4:
                tree.link(path, "missing" + std::to_string(i));
                break;
            default:
                tree.file(path, static_cast<std::int64_t>(pick(100000)));
                tree.setTime(path, static_cast<std::int64_t>(pick(2000000000)));
        }
    }
}

class RandomTree : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomTree, SameAtEveryThreadCount) {
    test::ScopedTimeZone tz("America/New_York");
    test::TestTree tree;
    BuildRandomTree(tree, GetParam());
    for (const Columns columns : kEachColumns) {
        ExpectSameAtEveryThreadCount(Everything(tree.root(), columns, GetParam() % 2 == 0), 50);
    }
    ListingRequest folders = Everything(tree.root(), true);
    folders.show = kShowFolders;
    folders.maxDepth = 3;
    ExpectSameAtEveryThreadCount(folders);
    // Sorted, with names chosen and a sub-tree left out: each worker sorts what it read.
    ListingRequest sorted = Everything(tree.root(), true, GetParam() % 2 == 1);
    sorted.sort.key = SortKey::kName;
    ExpectSameAtEveryThreadCount(sorted, 50);
    ListingRequest sortedPaths = Everything(tree.root(), Columns::kPaths, GetParam() % 2 == 1);
    sortedPaths.sort.key = SortKey::kName;
    ExpectSameAtEveryThreadCount(sortedPaths, 50);
    sorted.namePatterns = {{"*1*", false}, {"N2*", true}};
    sorted.excludePatterns = {{"n3*", false}};
    ExpectSameAtEveryThreadCount(sorted);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTree, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// Folders far bigger than one chunk of examined entries: their entries are shared
// out between threads, and their sub-folders are queued before they are examined.
void BuildBigFolders(test::TestTree& tree) {
    tree.folder("big");
    for (int i = 0; i < 300; ++i) {
        const std::string name = "big/e" + std::to_string(i);
        switch (i % 10) {
            case 0:
                tree.folder(name);
                for (int j = 0; j < 40; ++j) tree.file(name + "/f" + std::to_string(j), i * j);
                break;
            case 1:
                tree.link(name, tree.path("big/e0"));  // walked once, through e0
                break;
            case 2:
                tree.link(name, "missing");
                break;
            case 3:
                tree.file("big/.h" + std::to_string(i), i);
                break;
            default:
                tree.file(name, i * 1000);
                tree.setTime(name, 1000000000 + i * 86399);
        }
    }
    tree.folder("big/e10/deeper");
    for (int j = 0; j < 100; ++j) tree.file("big/e10/deeper/d" + std::to_string(j), j);
}

TEST(Threads, BigFoldersGiveTheSameLines) {
    test::ScopedTimeZone tz("Europe/London");
    test::TestTree tree;
    BuildBigFolders(tree);
    for (const Columns columns : kEachColumns) {
        for (const bool hidden : {false, true}) {
            ExpectSameAtEveryThreadCount(Everything(tree.root(), columns, hidden), 1500);
        }
    }
    for (const ShowMode show : {kShowFiles, kShowFolders}) {
        ListingRequest request = Everything(tree.root(), true);
        request.show = show;
        request.columns = ColumnsOf({false, true, false});
        ExpectSameAtEveryThreadCount(request);
    }
    // Sorted: big folders' entries shared out in chunks after the sort.
    ListingRequest sorted = Everything(tree.root(), true);
    sorted.sort.key = SortKey::kName;
    ExpectSameAtEveryThreadCount(sorted, 1500);
}

TEST(Threads, EntriesThatCannotBeExaminedInABigFolder) {
    test::TestTree tree(R"(
d a
d a/noexec
d a/after
f a/after/x 1
)");
    for (int i = 0; i < 100; ++i) tree.file("a/noexec/f" + std::to_string(i), i);
    tree.folder("a/noexec/sub");
    ASSERT_EQ(chmod(tree.path("a/noexec").c_str(), 0444), 0);
    const std::string& root = tree.root();
    // As root every entry can be examined: the walk runs as an unprivileged user.
    const int rc = test::RunUnprivileged([&] {
        for (const bool all : {false, true}) {
            const ListingRequest request = Everything(root, all);
            const Walk reference = WalkWith(request, 1);
            if (reference.lines.size() != 105) return 10 + static_cast<int>(all);
            if (all && reference.reports.empty()) return 20;
            for (const int threads : {2, 8}) {
                if (!(WalkWith(request, threads) == reference)) return 30 + threads;
            }
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// A folder too big to be read ahead whole is left to the writer, which streams it:
// the same lines, the folders after it read ahead as before.
TEST(Threads, FolderBeyondTheReadAheadLimit) {
    test::TestTree tree(R"(
d before
f before/b 1
d huge
d after
f after/a 2
)");
    for (std::size_t i = 0; i < kMaxReadAheadEntries + 5; ++i) {
        tree.file("huge/" + std::to_string(i));
    }
    ListingRequest request = Everything(tree.root(), false);
    SwitchColumn(request.columns, Column::kSize, true);
    const Walk reference = WalkWith(request, 1);
    ASSERT_EQ(reference.lines.size(), kMaxReadAheadEntries + 5 + 5);
    EXPECT_TRUE(WalkWith(request, 4) == reference);
}

TEST(Threads, UnreadableFoldersGiveTheSameLinesAndReports) {
    test::TestTree tree(R"(
d a
f a/1 3
d a/locked
f a/locked/secret 5
d a/locked/inner
d a/noexec
f a/noexec/f 1
d a/open
f a/open/2 4
l b a/locked/inner
l c a/open
)");
    ASSERT_EQ(chmod(tree.path("a/locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.path("a/noexec").c_str(), 0444), 0);
    const std::string& root = tree.root();
    // As root every folder is readable: the walk runs as an unprivileged user.
    const int rc = test::RunUnprivileged([&] {
        const ListingRequest request = Everything(root, true);
        const Walk reference = WalkWith(request, 1);
        if (reference.reports.size() < 2) return 1;
        for (const int threads : {2, 8}) {
            if (!(WalkWith(request, threads) == reference)) return 2;
            if (!(WalkWith(request, threads, 2) == reference)) return 3;
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace tavrin
