// What the request chooses besides columns: sorted folders (the same bytes at every
// thread count), name patterns, excluded sub-trees (never entered) and links listed
// as themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "lister/names/NameOrder.h"
#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ReferenceWalk.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;
using test::RecordingObserver;
using test::Report;
using test::ScriptedEnumeration;

constexpr int kThreadCounts[] = {1, 2, 8};

// Walks with the default enumeration and gives the same number to both thread limits. The caller's
// reports are replaced, not added to, so a vector used for two walks holds those of the second.
std::vector<std::string> Walk(const ListingRequest& request, int threads,
                              std::vector<Report>* reports = nullptr) {
    CollectingSink sink;
    RecordingObserver observer;
    ListFolder(request, sink, {.observer = &observer, .limits = WalkLimits{16, threads, threads}});
    if (reports != nullptr) *reports = observer.reports;
    return sink.lines;
}

ListingRequest Sorted(const std::string& folder) {
    ListingRequest request;
    request.folder = folder;
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    SwitchColumn(request.columns, Column::kPath, true);
    request.sort.key = SortKey::kName;
    return request;
}

// A tree whose folders hold numbers, both cases, more names than one sort compares
// directly, and links (one back to an ancestor).
void BuildSortTree(test::TestTree& tree) {
    tree.build(R"(
d Photos
f Photos/img10.jpg 1
f Photos/img2.jpg 1
f Photos/IMG1.jpg 1
d Photos/2024
d Photos/2023
f Photos/2023/b 1
f Photos/2023/A 1
d Photos/2023/10
d Photos/2023/9
f Photos/2023/9/x 1
d notes
f notes/todo 1
f Zeta 1
f alpha 1
)");
    tree.folder("many");
    for (int i = 0; i < 120; ++i) {
        // 37 and 120 share no factor, so i * 37 % 120 gives each number from 0 to 119 once, out of
        // order: i = 1 makes item37 and i = 3 makes Item111. No two names clash, even with case
        // ignored, and the order of creation is not the order of names.
        const std::string name =
            "many/" + std::string(i % 3 == 0 ? "Item" : "item") + std::to_string((i * 37) % 120);
        // This makes folders of i = 0, 11, 22 and so on to 110, eleven in all. They are scattered
        // among the files, so both kinds must be sorted together, and each holds one file.
        if (i % 11 == 0) {
            tree.folder(name);
            tree.file(name + "/in" + std::to_string(i), i);
        } else {
            tree.file(name, i);
        }
    }
    tree.link("notes/up", "..");
    // This link leads to a folder that is also reached by its own path. Photos sorts before lnk,
    // so the content is listed under Photos/2023 and not again here.
    tree.link("lnk", "Photos/2023");
}

TEST(Sorted, EveryFolderInNameOrderAtEveryThreadCount) {
    test::TestTree tree;
    BuildSortTree(tree);
    const std::vector<std::string> expected = test::ReferenceWalk(Sorted(tree.root()));
    // The folder many alone accounts for 131 lines, 120 names and one file in each of its 11
    // folders. The test stops here if the reference is too short for the comparisons below to mean
    // much.
    ASSERT_GT(expected.size(), 130u);
    for (const int threads : kThreadCounts) {
        EXPECT_EQ(Walk(Sorted(tree.root()), threads), expected) << threads << " threads";
    }
    // Spot checks of the order itself (byte order in the C locale).
    const std::string r = tree.root();
    const std::vector<std::string> head(expected.begin(), expected.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"Photos/\t" + r + "/Photos", "Zeta\t" + r + "/Zeta",
                                              "alpha\t" + r + "/alpha", "lnk/\t" + r + "/lnk",
                                              "many/\t" + r + "/many"}));
    const std::vector<std::string> photos(expected.begin() + 6, expected.begin() + 11);
    EXPECT_EQ(photos,
              (std::vector<std::string>{
                  "2023/\t" + r + "/Photos/2023", "2024/\t" + r + "/Photos/2024",
                  "IMG1.jpg\t" + r + "/Photos/IMG1.jpg", "img2.jpg\t" + r + "/Photos/img2.jpg",
                  "img10.jpg\t" + r + "/Photos/img10.jpg"}));
}

// Under a language's collation (keys made by several threads at once): the same
// bytes at every thread count, with every column.
TEST(Sorted, LanguageOrderAtEveryThreadCount) {
    test::ScopedLocale finnish("fi_FI.UTF-8");
    if (!finnish.ok()) GTEST_SKIP() << "fi_FI.UTF-8 is not generated here";
    test::ScopedTimeZone tz("Europe/Helsinki");
    test::TestTree tree;
    BuildSortTree(tree);
    tree.file("many/\xc3\xa4iti", 3);
    tree.file("many/\xc3\x96ljy", 4);
    // The byte ff occurs in no valid UTF-8 text, so this name cannot be decoded under the locale.
    // It must still get one fixed place among the others, the same at every thread count.
    tree.file("many/bad\xff", 5);
    const std::vector<std::string> expected = test::ReferenceWalk(Sorted(tree.root()));
    for (const int threads : kThreadCounts) {
        EXPECT_EQ(Walk(Sorted(tree.root()), threads), expected) << threads << " threads";
    }
    ListingRequest all = Sorted(tree.root());
    all.columns = ColumnsOf({true, true, true});
    // The walk with one thread is the yardstick here, so sizes and times are checked for agreement
    // between thread counts, not for their values.
    const std::vector<std::string> one = Walk(all, 1);
    for (const int threads : {2, 8}) EXPECT_EQ(Walk(all, threads), one) << threads << " threads";
    // Finnish: "alpha" before "Zeta" (case does not split the alphabet).
    EXPECT_EQ(expected[0].substr(0, 6), "alpha\t");
}

// The default keeps the file system's order: sorting is asked for, never assumed.
TEST(Sorted, OffByDefault) {
    ListingRequest request;
    EXPECT_FALSE(request.sort.sorts());
    // The script gives b, c, a, which is neither rising nor falling, so the first result shows
    // that the order was left alone. The second walk changes the sort key and nothing else.
    ScriptedEnumeration e("f b\nf c\nf a\n");
    request.folder = std::string(ScriptedEnumeration::kRoot);
    CollectingSink sink;
    ListFolder(request, sink, {.enumeration = &e, .limits = WalkLimits{16, 1}});
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"b", "c", "a"}));
    request.sort.key = SortKey::kName;
    CollectingSink sorted;
    ListFolder(request, sorted, {.enumeration = &e, .limits = WalkLimits{16, 1}});
    EXPECT_EQ(sorted.lines, (std::vector<std::string>{"a", "b", "c"}));
}

// ---------------------------------------------------------------------------
// Name patterns and excluded sub-trees, over a real tree, sorted so that the
// expected lines are in a known order.

constexpr char kPatternTree[] = R"(
f a.jpg 1
f b.JPG 1
f c.png 1
f d.tar.gz 1
f e.gz 1
f [x].txt 1
f x.txt 1
f .hidden.jpg 1
d pics.jpg
f pics.jpg/in.jpg 1
d sub
f sub/deep.jpg 1
f sub/deep.txt 1
d sub/skip
f sub/skip/s.jpg 1
d .dot
f .dot/d.jpg 1
)";

// The flag in a pattern makes it ignore case when true. An empty list of names admits every name,
// and an empty list of excludes drops none. The expected lines are compared as a list, so they
// must be written in walking order.
struct PatternCase {
    const char* label;
    std::vector<NamePattern> names;
    std::vector<NamePattern> excludes;
    ShowMode show = kShowFiles;
    bool hidden = false;
    std::vector<std::string> expected;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.label; }

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, ListExactlyTheMatchingEntries) {
    const PatternCase& c = GetParam();
    test::TestTree tree(kPatternTree);
    ListingRequest request = Sorted(tree.root());
    // Without columns a line is the bare name, with a slash for a folder, so the cases can spell
    // their lines without knowing the tree's path.
    request.columns = {};
    request.show = c.show;
    request.showHidden = c.hidden;
    request.namePatterns = c.names;
    request.excludePatterns = c.excludes;
    for (const int threads : kThreadCounts) {
        EXPECT_EQ(Walk(request, threads), c.expected) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, Patterns,
    ::testing::Values(
        PatternCase{"no_pattern_lists_all",
                    {},
                    {},
                    kShowFiles,
                    false,
                    {"[x].txt", "a.jpg", "b.JPG", "c.png", "d.tar.gz", "e.gz", "x.txt", "in.jpg",
                     "deep.jpg", "deep.txt", "s.jpg"}},
        // Sub-folders are walked whether or not their names match.
        PatternCase{"extension_case_counts",
                    {{"*.jpg", false}},
                    {},
                    kShowFiles,
                    false,
                    {"a.jpg", "in.jpg", "deep.jpg", "s.jpg"}},
        PatternCase{"ignore_case",
                    {{"*.JPG", true}},
                    {},
                    kShowFiles,
                    false,
                    {"a.jpg", "b.JPG", "in.jpg", "deep.jpg", "s.jpg"}},
        PatternCase{"any_of_several",
                    {{"*.png", false}, {"*.JPG", false}},
                    {},
                    kShowFiles,
                    false,
                    {"b.JPG", "c.png"}},
        PatternCase{"dots", {{"*.gz", false}}, {}, kShowFiles, false, {"d.tar.gz", "e.gz"}},
        PatternCase{"two_dots", {{"*.tar.gz", false}}, {}, kShowFiles, false, {"d.tar.gz"}},
        PatternCase{
            "brackets_as_set", {{"[xa]*", false}}, {}, kShowFiles, false, {"a.jpg", "x.txt"}},
        PatternCase{"brackets_escaped", {{"\\[x\\]*", false}}, {}, kShowFiles, false, {"[x].txt"}},
        // The kind still counts: a folder named like a photo is not a file.
        PatternCase{"folders_by_name", {{"*.jpg", false}}, {}, kShowFolders, false, {"pics.jpg/"}},
        PatternCase{"both_kinds_by_name",
                    {{"*.jpg", false}},
                    {},
                    kShowFilesAndFolders,
                    false,
                    {"a.jpg", "pics.jpg/", "in.jpg", "deep.jpg", "s.jpg"}},
        // With hidden names, "*" matches a leading dot too.
        PatternCase{"hidden_star",
                    {{"*.jpg", false}},
                    {},
                    kShowFiles,
                    true,
                    {".hidden.jpg", "a.jpg", "d.jpg", "in.jpg", "deep.jpg", "s.jpg"}},
        PatternCase{"excluded_sub_tree",
                    {{"*.jpg", false}},
                    {{"skip", false}},
                    kShowFiles,
                    false,
                    {"a.jpg", "in.jpg", "deep.jpg"}},
        PatternCase{"excluded_files_and_folders",
                    {},
                    {{"*.jpg", false}, {"sub", false}},
                    kShowFilesAndFolders,
                    false,
                    {"[x].txt", "b.JPG", "c.png", "d.tar.gz", "e.gz", "x.txt"}},
        PatternCase{"excluded_hidden_folder",
                    {{"*.jpg", false}},
                    {{".dot", false}},
                    kShowFiles,
                    true,
                    {".hidden.jpg", "a.jpg", "in.jpg", "deep.jpg", "s.jpg"}},
        PatternCase{"exclude_case_counts",
                    {{"*.jpg", true}},
                    {{"SUB", false}},
                    kShowFiles,
                    false,
                    {"a.jpg", "b.JPG", "in.jpg", "deep.jpg", "s.jpg"}}),
    [](const auto& info) { return std::string(info.param.label); });

// An excluded folder is never opened: one that fails when entered gives no report.
TEST(Exclude, ExcludedFolderIsNeverOpened) {
    for (const int threads : kThreadCounts) {
        for (const bool exclude : {false, true}) {
            ScriptedEnumeration e("d keep\nf keep/k\nd broken\nf broken/b\nd broken/under\n");
            e.failOpen("broken", EIO);
            ListingRequest request;
            request.folder = std::string(ScriptedEnumeration::kRoot);
            request.show = kShowFilesAndFolders;
            request.scanSubFolders = true;
            if (exclude) request.excludePatterns = {{"bro*", false}};
            CollectingSink sink;
            RecordingObserver observer;
            ListFolder(request, sink,
                       {.enumeration = &e,
                        .observer = &observer,
                        .limits = WalkLimits{16, threads, threads}});
            // The run without the pattern proves that the fixture does report a failure when
            // broken is entered; otherwise the silence of the other run would show nothing. The
            // excluded folder is missing from the lines too, so exclusion covers the entry as well
            // as its content.
            if (exclude) {
                EXPECT_EQ(sink.lines, (std::vector<std::string>{"keep/", "k"})) << threads;
                EXPECT_EQ(observer.reports, std::vector<Report>{}) << threads;
                for (const std::string& read : e.reads()) EXPECT_NE(read, "broken");
            } else {
                EXPECT_EQ(observer.reports.size(), 1u) << threads;
            }
            // This holds for both runs: an open that failed must not leave a handle counted as
            // open either.
            EXPECT_EQ(e.openHandles(), 0);
        }
    }
}

// The same on a real folder that cannot be read by the user walking.
TEST(Exclude, UnreadableFolderExcludedIsNotReported) {
    test::TestTree tree("d open\nf open/o 1\nd locked\nf locked/l 1\n");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
    const std::string& root = tree.root();
    // As root every folder is readable: the walk runs as an unprivileged user.
    const int rc = test::RunUnprivileged([&] {
        for (const int threads : kThreadCounts) {
            ListingRequest request = Sorted(root);
            std::vector<Report> reports;
            Walk(request, threads, &reports);
            if (reports.size() != 1) return 1;  // the fixture fails when entered
            request.excludePatterns = {{"locked", false}};
            const std::vector<std::string> lines = Walk(request, threads, &reports);
            if (!reports.empty()) return 2;
            if (lines !=
                std::vector<std::string>{"open/\t" + root + "/open", "o\t" + root + "/open/o"}) {
                return 3;
            }
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// ---------------------------------------------------------------------------
// Links listed as themselves.

TEST(NoFollow, LinksAreEntriesOfTheirOwn) {
    test::ScopedTimeZone tz("UTC");
    test::TestTree tree(R"(
d d 1336122420
f d/inside 3 1336122420
f f 5 1336122420
l lf f
l ld d
l ln nowhere
)");
    // The links get a date of their own, so each line shows what was examined: a date in 2000
    // means the link, one in 2012 its target.
    for (const char* link : {"lf", "ld", "ln"}) tree.setTime(link, 946684800);  // 2000-01-01
    const std::string r = tree.root();
    ListingRequest request = Sorted(r);
    request.columns = ColumnsOf({true, true, true});
    request.followLinks = false;
    const std::string date = "2000-01-01 00:00";
    const std::string old = "2012-05-04 09:07";
    // A link's size is the length of what it holds.
    const std::vector<std::string> expected{
        "d/\t" + r + "/d\t-\t" + old,   "f\t" + r + "/f\t5\t" + old,
        "ld\t" + r + "/ld\t1\t" + date, "lf\t" + r + "/lf\t1\t" + date,
        "ln\t" + r + "/ln\t7\t" + date, "inside\t" + r + "/d/inside\t3\t" + old};
    for (const int threads : kThreadCounts) {
        EXPECT_EQ(Walk(request, threads), expected) << threads << " threads";
    }
    // Names alone: a link is a file without being examined.
    request.columns = {};
    request.show = kShowFolders;
    for (const int threads : kThreadCounts) {
        // The link ld leads to a folder but is not one itself, so with folders alone shown it is
        // left out and d/ remains.
        EXPECT_EQ(Walk(request, threads), std::vector<std::string>{"d/"}) << threads;
    }
    // Followed (the default), the link to the folder is a folder, entered.
    request.followLinks = true;
    request.columns = {};
    request.show = kShowFilesAndFolders;
    for (const int threads : kThreadCounts) {
        // Both d and ld lead to inside, yet it appears once: d sorts first and is walked, and ld
        // is then listed as a folder whose content has already been given. The links lf and ln
        // have no slash, since one leads to a file and the other nowhere.
        EXPECT_EQ(Walk(request, threads),
                  (std::vector<std::string>{"d/", "f", "ld/", "lf", "ln", "inside"}))
            << threads;
    }
}

}  // namespace
}  // namespace tavrin
