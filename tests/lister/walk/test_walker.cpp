// The walker over real folders: what is listed, in which order, and what is not.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ReferenceWalk.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;

// Keeps both kinds of report in one list, in the order they arrive. The prefix "entry " tells an
// entry that could not be examined from a folder that could not be read. The text is copied, so it
// stays valid after the callback's view is gone.
struct Problems final : WalkObserver {
    void cannotRead(std::string_view folder, int error) override {
        seen.emplace_back(std::string(folder), error);
    }
    void cannotExamine(std::string_view entry, int error) override {
        seen.emplace_back("entry " + std::string(entry), error);
    }
    std::vector<std::pair<std::string, int>> seen;
};

// Runs one walk over the real file system and returns the lines in the order the sink got them.
// The three column flags stand for path, size and modification time, in that order; the name comes
// first without being asked for. By default a line is therefore name, tab, full path.
std::vector<std::string> List(const std::string& folder, ShowMode mode, bool scan,
                              ListingColumns columns = {true, false, false},
                              WalkObserver* observer = nullptr, WalkLimits limits = {}) {
    ListingRequest request;
    request.folder = folder;
    request.show = mode;
    request.scanSubFolders = scan;
    request.columns = ColumnsOf(columns);
    CollectingSink sink;
    PosixEnumeration enumeration;
    ListFolder(request, sink,
               {.enumeration = &enumeration, .observer = observer, .limits = limits});
    return sink.lines;
}

// Each line gives a kind, a path and, for a file, its size. Two files and three folders are
// visible at the top, nine files and five folders in the whole tree. The rest has a leading dot or
// lies below a folder with one, like docs/.git/config. Changing the visible entries means changing
// the counts in the Matrix cases.
constexpr char kFixture[] = R"(
d docs
f docs/readme.txt 120
f docs/guide.pdf 4000
f docs/.hidden 5
d docs/.git
f docs/.git/config 10
d docs/.git/objects
d docs/sub
f docs/sub/deep.bin 3
d docs/sub/leaf
f docs/sub/leaf/z 1
d empty
f top.txt 0
f "quoted" 1
d more
f more/a 1
f more/b 2
f more/c 3
d more/.cache
f more/.cache/x 1
f .profile 9
)";

struct ModeCase {
    const char* label;
    ShowMode mode;
    bool scan;
    std::size_t lines;  // visible entries the mode admits, as a cross-check
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.label; }

class ShowAndScan : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ShowAndScan, ListsExactlyTheAdmittedEntriesInWalkingOrder) {
    test::TestTree tree(kFixture);
    const ModeCase& c = GetParam();
    const std::vector<std::string> lines = List(tree.root(), c.mode, c.scan);
    ListingRequest request;
    request.folder = tree.root();
    request.show = c.mode;
    request.scanSubFolders = c.scan;
    SwitchColumn(request.columns, Column::kPath, true);
    EXPECT_EQ(lines, test::ReferenceWalk(request));
    EXPECT_EQ(lines.size(), c.lines);
    for (const std::string& line : lines) {
        // Searching for "/." finds a leading dot in any part of the path, so a plain name inside a
        // hidden folder is caught too. This needs a root whose own path has no such part.
        EXPECT_EQ(line.find("/."), std::string::npos) << "hidden entry listed: " << line;
        const std::string prefix = tree.root() + "/";
        // The path starts after the first tab. For a line with no tab, find gives npos and adding
        // one wraps to 0, so the comparison starts at the name and the check fails instead of
        // throwing.
        EXPECT_EQ(line.compare(line.find('\t') + 1, prefix.size(), prefix), 0) << line;
    }
}

// The counts add up by kind: 2 + 3 = 5 at the top and 9 + 5 = 14 with sub-folders. The mode 7 must
// list nothing, just as kShowNothing does.
INSTANTIATE_TEST_SUITE_P(Matrix, ShowAndScan,
                         ::testing::Values(ModeCase{"files_top", kShowFiles, false, 2},
                                           ModeCase{"folders_top", kShowFolders, false, 3},
                                           ModeCase{"both_top", kShowFilesAndFolders, false, 5},
                                           ModeCase{"nothing_top", kShowNothing, false, 0},
                                           ModeCase{"files_scan", kShowFiles, true, 9},
                                           ModeCase{"folders_scan", kShowFolders, true, 5},
                                           ModeCase{"both_scan", kShowFilesAndFolders, true, 14},
                                           ModeCase{"nothing_scan", kShowNothing, true, 0},
                                           ModeCase{"out_of_range_scan", 7, true, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Walker, SubFoldersFollowTheirParentsEntriesDepthFirst) {
    // One entry per folder makes the order independent of readdir.
    test::TestTree tree("d a\nd a/b\nf a/b/f 1\nd a/b/c\nf a/b/c/g 2\n");
    const std::string& r = tree.root();
    // The file g comes last in either order, because c is entered after both entries of b have
    // been listed. readdirOrder says which of f and c the file system gives first, so that one
    // choice is left open.
    EXPECT_EQ(List(r, kShowFilesAndFolders, true),
              (std::vector<std::string>{
                  "a/\t" + r + "/a", "b/\t" + r + "/a/b",
                  // b holds f and c: their order is readdir's
                  tree.readdirOrder("a/b")[0] == "f" ? "f\t" + r + "/a/b/f" : "c/\t" + r + "/a/b/c",
                  tree.readdirOrder("a/b")[0] == "f" ? "c/\t" + r + "/a/b/c" : "f\t" + r + "/a/b/f",
                  "g\t" + r + "/a/b/c/g"}));
}

// The observer is told each folder the walk goes into, in walking order, the start
// folder first: also one reached again through a link, which is then not walked.
TEST(Walker, TellsTheFolderItGoesInto) {
    test::TestTree tree("d a\nd a/b\nf a/b/x 1\nd c\nf y 1\nl c/back ../a\n");
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.sort.key = SortKey::kName;
    for (const int threads : {1, 4}) {
        CollectingSink sink;
        test::RecordingObserver observer;
        ListFolder(request, sink, {.observer = &observer, .limits = {.threads = threads}});
        EXPECT_EQ(observer.entered,
                  (std::vector<std::string>{tree.root(), tree.path("a"), tree.path("a/b"),
                                            tree.path("c"), tree.path("c/back")}))
            << threads << " threads";
        // The six are a/, c/ and y at the top, b/ in a, x in a/b and back/ in c. Walking a again
        // through c/back would list b/ a second time, so a folder can be told to the observer
        // without its entries being listed.
        EXPECT_EQ(sink.lines.size(), 6u);
    }
    // Without sub-folders, the start folder alone.
    request.scanSubFolders = false;
    CollectingSink sink;
    test::RecordingObserver observer;
    ListFolder(request, sink, {.observer = &observer});
    EXPECT_EQ(observer.entered, std::vector<std::string>{tree.root()});
}

TEST(Walker, AllColumnsFromTheFileSystem) {
    test::ScopedTimeZone utc("UTC0");
    test::TestTree tree(R"(
d only 1336122420
f only/big.iso 5000000000 1336122479
)");
    const std::string& r = tree.root();
    // In UTC the two stamps are 09:07:00 and 09:07:59, and both must show 09:07: seconds are cut
    // off, not rounded. The size is above 4294967295, so it does not fit in 32 bits. A folder has
    // "-" for its size, and its time must be the fixture's although creating big.iso inside
    // changes it.
    EXPECT_EQ(List(r, kShowFilesAndFolders, true, {true, true, true}),
              (std::vector<std::string>{
                  "only/\t" + r + "/only\t-\t2012-05-04 09:07",
                  "big.iso\t" + r + "/only/big.iso\t5000000000\t2012-05-04 09:07"}));
}

TEST(Walker, TimeSeparatorOfTheRequestIsUsed) {
    test::ScopedTimeZone utc("UTC0");
    test::TestTree tree("f a 1 1336122420\n");
    ListingRequest request;
    request.folder = tree.root();
    SwitchColumn(request.columns, Column::kModified, true);
    request.timeSeparator = ".";
    CollectingSink sink;
    ListFolder(request, sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"a\t2012-05-04 09.07"});
}

TEST(Walker, SpellingsOfTheSameFolderGiveTheSameLines) {
    test::TestTree tree(kFixture);
    const std::string& r = tree.root();
    const auto plain = List(r, kShowFilesAndFolders, true);
    // Two empty listings would compare equal, so without this stop a walk that finds nothing would
    // pass for every spelling.
    ASSERT_FALSE(plain.empty());
    for (const std::string& spelling :
         {r + "/", r + "//", "/" + r, r + "/docs/..", r + "/./",
          r.substr(0, r.rfind('/')) + "//" + r.substr(r.rfind('/') + 1)}) {
        EXPECT_EQ(List(spelling, kShowFilesAndFolders, true), plain) << spelling;
    }
}

TEST(Walker, RelativeFolderGetsAbsoluteFullPaths) {
    test::TestTree tree("d x\nf x/file 1\n");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    const auto lines = List("x", kShowFiles, false);
    const auto dotted = List("./x/", kShowFiles, false);
    // The working folder belongs to the whole process, so it is put back before the results are
    // checked: a failed assertion returns at once and would leave later tests elsewhere. Both
    // listings must run before this, since their folders are relative.
    ASSERT_EQ(chdir(old), 0);
    char real[4096];
    // getcwd gives a path with its links resolved. If the tree's root is reached through a link,
    // tree.root() would not match the listed path, while its realpath does.
    ASSERT_NE(realpath(tree.root().c_str(), real), nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"file\t" + std::string(real) + "/x/file"});
    EXPECT_EQ(dotted, lines);
}

TEST(Walker, RootHasNoDoubledSeparator) {
    const auto lines = List("/", kShowFolders, false);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('\t'));
        // The name column has a trailing slash and the path has none: "usr/" goes with "/usr".
        // Adding a separator after the start folder "/" would give "//usr".
        EXPECT_EQ(line, name + "\t/" + name.substr(0, name.size() - 1));
    }
    EXPECT_EQ(List("//", kShowFolders, false), lines);
}

TEST(Walker, EmptyFolderYieldsNothing) {
    test::TestTree tree("d e\n");
    for (ShowMode mode : {kShowFiles, kShowFolders, kShowFilesAndFolders})
        EXPECT_TRUE(List(tree.path("e"), mode, true).empty());
}

TEST(Walker, LinksAreFollowedAndEachFolderWalkedOnce) {
    test::TestTree tree(R"(
d real
f real/inside 1
l real/up -> ..
l one -> real
l two -> real
l self -> self
l dangling -> missing
l filelink -> real/inside
)");
    const std::string& r = tree.root();
    Problems problems;
    const auto lines = List(r, kShowFilesAndFolders, true, {true, false, false}, &problems);
    std::multiset<std::string> got(lines.begin(), lines.end());
    // Every link is listed; real's content once, whichever way it was reached first.
    EXPECT_EQ(got.count("one/\t" + r + "/one"), 1u);
    EXPECT_EQ(got.count("two/\t" + r + "/two"), 1u);
    EXPECT_EQ(got.count("real/\t" + r + "/real"), 1u);
    // Following self fails with ELOOP and following dangling with ENOENT. Both are listed without
    // a slash, as files, and neither may be reported as a problem, which the empty list at the end
    // checks.
    EXPECT_EQ(got.count("self\t" + r + "/self"), 1u);
    EXPECT_EQ(got.count("dangling\t" + r + "/dangling"), 1u);
    EXPECT_EQ(got.count("filelink\t" + r + "/filelink"), 1u);
    std::size_t inside = 0, up = 0;
    // The path of inside and up depends on which of real, one and two is reached first, so they
    // are matched by name alone. With the six entries at the top they make eight lines, which
    // rules out a second walk of real or a return to the root through up.
    for (const std::string& line : lines) {
        inside += line.starts_with("inside\t");
        up += line.starts_with("up/\t");
    }
    EXPECT_EQ(inside, 1u);
    EXPECT_EQ(up, 1u);
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_TRUE(problems.seen.empty());
}

TEST(Walker, BrokenLinkHasTheLinksOwnSize) {
    test::TestTree tree("l dangling -> a/target/that/is/missing\n");
    const auto lines = List(tree.root(), kShowFiles, false, {false, true, false});
    EXPECT_EQ(lines, std::vector<std::string>{
                         "dangling\t" + std::to_string(std::strlen("a/target/that/is/missing"))});
}

TEST(Walker, SpecialFilesAreListedAsFilesWithoutOpening) {
    test::TestTree tree("p fifo\n");
    // Reading a FIFO with no writer would block forever; listing it must not.
    const auto lines = List(tree.root(), kShowFilesAndFolders, true, {false, true, false});
    EXPECT_EQ(lines, std::vector<std::string>{"fifo\t0"});
}

TEST(Walker, DeepTreeListsWholeWithFewHandles) {
    // A comb: a chain 300 deep with a file and a side folder at every level, so the
    // walk must come back up through folders whose handles it gave up.
    test::TestTree tree;
    std::string path;
    for (int i = 0; i < 300; ++i) {
        path += (i ? "/" : "") + std::string("d") + std::to_string(i);
        tree.folder(path);
        tree.file(path + "/f", i);
        tree.folder(path + "/side");
        tree.file(path + "/side/s", 1);
    }
    const auto reference = List(tree.root(), kShowFilesAndFolders, true, {true, true, false});
    EXPECT_EQ(reference.size(), 300u * 4u);
    // These caps are far below the depth of 300, so the walk cannot keep a handle for every level.
    // The lines must still equal those of the default limits, order included, with four for each
    // level: the folder, f, side/ and s.
    for (int cap : {2, 3, 5}) {
        EXPECT_EQ(List(tree.root(), kShowFilesAndFolders, true, {true, true, false}, nullptr,
                       WalkLimits{cap}),
                  reference)
            << "cap " << cap;
    }
}

TEST(Walker, ComingBackThroughALinkedFolderKeepsTheRest) {
    // The way up from a folder reached through a link is not its parent's "..":
    // the walker must still find its way back when it has given up handles.
    test::TestTree tree(R"(
d target
d target/t1
f target/t1/x 1
d a
l a/via -> ../target
d a/after
f a/after/y 1
)");
    const auto reference = List(tree.root(), kShowFilesAndFolders, true);
    for (int cap : {2, 3}) {
        EXPECT_EQ(List(tree.root(), kShowFilesAndFolders, true, {true, false, false}, nullptr,
                       WalkLimits{cap}),
                  reference);
    }
    std::size_t ys = 0;
    for (const auto& line : reference) ys += line.starts_with("y\t");
    // The loop shows that the capped walks agree with the reference, which would also hold if each
    // of them lost the same folder. Counting y, which lies in a folder beside the link, checks the
    // reference itself.
    EXPECT_EQ(ys, 1u);
}

TEST(Walker, UnreadableFolderYieldsNoLinesAndTheRestIsWhole) {
    test::TestTree tree(R"(
d open
f open/visible 1
d locked
f locked/secret 1
d locked/inner
d zz
f zz/last 1
)");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    const std::string& r = tree.root();
    // As root, mode 000 would not stop the read: run as an unprivileged user.
    const int rc = test::RunUnprivileged([&] {
        Problems problems;
        const auto lines = List(r, kShowFilesAndFolders, true, {true, false, false}, &problems);
        const auto expected = std::multiset<std::string>{
            "open/\t" + r + "/open", "visible\t" + r + "/open/visible", "locked/\t" + r + "/locked",
            "zz/\t" + r + "/zz", "last\t" + r + "/zz/last"};
        if (std::multiset<std::string>(lines.begin(), lines.end()) != expected) return 1;
        // Each check returns its own number, so rc tells which one failed. One report is expected,
        // not two, because inner lies below locked and is not reached.
        if (problems.seen.size() != 1) return 2;
        if (problems.seen[0].first != r + "/locked" || problems.seen[0].second != EACCES) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(Walker, UnreadableStartFolderIsReported) {
    test::TestTree tree("d locked\nf locked/secret 1\n");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    const std::string folder = tree.path("locked");
    const int rc = test::RunUnprivileged([&] {
        Problems problems;
        const auto lines = List(folder, kShowFilesAndFolders, true, {}, &problems);
        if (!lines.empty()) return 1;
        if (problems.seen.size() != 1 || problems.seen[0].first != folder) return 2;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// A link that cannot be followed for another reason than leading nowhere (here a
// folder on its way without permission) is listed as the link, and said: it may be
// a folder that was not walked.
TEST(Walker, LinkThatCannotBeFollowedIsListedAndReported) {
    test::TestTree tree("d locked\nd locked/inner\nl through -> locked/inner\nl nowhere -> gone\n");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    const std::string& r = tree.root();
    const int rc = test::RunUnprivileged([&] {
        for (const int threads : {1, 8}) {
            Problems problems;
            const auto lines = List(r, kShowFiles, true, {false, true, false}, &problems,
                                    WalkLimits{16, threads, threads});
            const std::multiset<std::string> got(lines.begin(), lines.end());
            // A link that cannot be followed counts as a file, and its size is the length of its
            // text: 12 for "locked/inner" and 4 for "gone". The link nowhere has no report below,
            // since leading nowhere is not a problem to tell.
            if (got != std::multiset<std::string>{"through\t12", "nowhere\t4"}) return 1;
            // locked itself, and the link named itself (not the folder it is in)
            const std::multiset<std::pair<std::string, int>> seen(problems.seen.begin(),
                                                                  problems.seen.end());
            if (seen != std::multiset<std::pair<std::string, int>>{
                            {r + "/locked", EACCES}, {"entry " + r + "/through", EACCES}})
                return 2;
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// The walk opens the folder its paths name: "far/.." is the tree's root by text,
// though the kernel would take ".." from where the link "far" leads.
TEST(Walker, DotDotAfterALinkWalksTheFolderThePathsName) {
    test::TestTree tree("d x\nd x/y\nd x/y/z\nf x/y/z/deep 1\nf top 1\nl far -> x/y/z\n");
    const std::string& r = tree.root();
    for (const int threads : {1, 8}) {
        // Taken the kernel's way, far/.. would be x/y, which holds a folder and no file, so the
        // result would be empty. The expected path also has no trace of "far" in it.
        const auto lines = List(r + "/far/..", kShowFiles, false, {true, false, false}, nullptr,
                                WalkLimits{16, threads, threads});
        EXPECT_EQ(lines, std::vector<std::string>{"top\t" + r + "/top"});
    }
}

TEST(Walker, EmptyFolderTextListsNothingAndIsReported) {
    Problems problems;
    EXPECT_TRUE(List("", kShowFilesAndFolders, false, {}, &problems).empty());
    // An empty text is not taken as the working folder. It is reported under its own empty name,
    // as a folder that does not exist.
    EXPECT_EQ(problems.seen, (std::vector<std::pair<std::string, int>>{{"", ENOENT}}));
}

TEST(Walker, MissingFolderYieldsNothing) {
    Problems problems;
    EXPECT_TRUE(List("/no/such/folder/here", kShowFilesAndFolders, true, {}, &problems).empty());
    ASSERT_EQ(problems.seen.size(), 1u);
    EXPECT_EQ(problems.seen[0].second, ENOENT);
}

}  // namespace
}  // namespace tavrin
