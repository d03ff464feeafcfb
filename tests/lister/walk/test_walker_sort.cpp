// The orders of a listing (SortOrder): each key with its ties, reversed, folders
// first, entries that could not be examined, sub-folders walked in the order; the
// same at every thread count, and as the plain reference worked out on random trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ReferenceWalk.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::LinesOf;

// Sizes tie (a.txt, b.txt), times tie (a.txt, c.gz), extensions tie (a.txt,
// b.txt); the folders' own sizes and times differ from every file's.
constexpr char kTree[] = R"(
d sub 1400000000
f sub/x 1 1000000000
f sub/y 2 1000000000
d Z 1000000000
f Z/y 9 1000000000
f a.txt 10 1100000000
f b.txt 10 1200000000
f c.gz 30 1100000000
f README 5 1300000000
)";

struct OrderCase {
    const char* label;
    SortOrder sort;
    bool recursive;
    std::vector<std::string> lines;  // byte order of names (the C locale)
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class Orders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Orders, AtEveryThreadCount) {
    test::TestTree tree(kTree);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = GetParam().recursive;
    request.sort = GetParam().sort;
    for (const int threads : {1, 2, 8}) {
        EXPECT_EQ(LinesOf(request, threads), GetParam().lines) << threads << " threads";
    }
}

using K = SortKey;
INSTANTIATE_TEST_SUITE_P(
    Keys, Orders,
    ::testing::Values(
        OrderCase{"name", {K::kName}, false, {"README", "Z/", "a.txt", "b.txt", "c.gz", "sub/"}},
        OrderCase{"name_reversed",
                  {K::kName, true},
                  false,
                  {"sub/", "c.gz", "b.txt", "a.txt", "Z/", "README"}},
        // Largest first, a tie by name; folders (no size of their own) after, by name.
        OrderCase{"size", {K::kSize}, false, {"c.gz", "a.txt", "b.txt", "README", "Z/", "sub/"}},
        OrderCase{"size_reversed",
                  {K::kSize, true},
                  false,
                  {"README", "b.txt", "a.txt", "c.gz", "sub/", "Z/"}},
        // Newest first, folders among the files by their own times, a tie by name.
        OrderCase{"time", {K::kTime}, false, {"sub/", "README", "b.txt", "a.txt", "c.gz", "Z/"}},
        OrderCase{"time_reversed",
                  {K::kTime, true},
                  false,
                  {"Z/", "c.gz", "a.txt", "b.txt", "README", "sub/"}},
        // No extension first (folders, README), then gz, then txt; ties by name.
        OrderCase{"extension",
                  {K::kExtension},
                  false,
                  {"README", "Z/", "sub/", "c.gz", "a.txt", "b.txt"}},
        OrderCase{"extension_reversed",
                  {K::kExtension, true},
                  false,
                  {"b.txt", "a.txt", "c.gz", "sub/", "Z/", "README"}},
        OrderCase{"folders_first_by_name",
                  {K::kName, false, true},
                  false,
                  {"Z/", "sub/", "README", "a.txt", "b.txt", "c.gz"}},
        OrderCase{"folders_first_by_size",
                  {K::kSize, false, true},
                  false,
                  {"Z/", "sub/", "c.gz", "a.txt", "b.txt", "README"}},
        // Reversed, folders still come first.
        OrderCase{"folders_first_by_size_reversed",
                  {K::kSize, true, true},
                  false,
                  {"sub/", "Z/", "README", "b.txt", "a.txt", "c.gz"}},
        OrderCase{"folders_first_by_time",
                  {K::kTime, false, true},
                  false,
                  {"sub/", "Z/", "README", "b.txt", "a.txt", "c.gz"}},
        // Sub-folders are walked in the order: sub (newer) before Z.
        OrderCase{"time_walks_sub_folders_in_order",
                  {K::kTime},
                  true,
                  {"sub/", "README", "b.txt", "a.txt", "c.gz", "Z/", "x", "y", "y"}},
        OrderCase{"size_walks_sub_folders_in_order",
                  {K::kSize, true},
                  true,
                  {"README", "b.txt", "a.txt", "c.gz", "sub/", "Z/", "x", "y", "y"}},
        OrderCase{"folders_first_walks_in_order",
                  {K::kName, true, true},
                  true,
                  {"sub/", "Z/", "c.gz", "b.txt", "a.txt", "README", "y", "x", "y"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Folders first without a key: each group as read.
TEST(Orders, FoldersFirstKeepsTheOrderRead) {
    test::TestTree tree(kTree);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.sort.foldersFirst = true;
    request.sort.reverse = true;  // nothing to turn around without a key
    std::vector<std::string> folders, files;
    for (const std::string& name : tree.readdirOrder("")) {
        (name == "sub" || name == "Z" ? folders : files).push_back(name);
    }
    std::vector<std::string> expected;
    for (const std::string& name : folders) expected.push_back(name + "/");
    expected.insert(expected.end(), files.begin(), files.end());
    for (const int threads : {1, 2, 8}) EXPECT_EQ(LinesOf(request, threads), expected);
    request.sort = SortOrder{};
    request.sort.reverse = true;
    EXPECT_EQ(LinesOf(request, 1).size(), 6u);
    EXPECT_NE(LinesOf(request, 1), expected);  // as read: no group
}

// An entry that could not be examined has no size: it comes after those that have
// one, whichever way round, among the folders by name.
TEST(Orders, EntriesNotExaminedComeLastBySizeAndTime) {
    test::ScriptedEnumeration e("f big 30\nf mid 20\nf bad 99\nd dir\nf small 10\n");
    e.failExamine("bad", EACCES);
    ListingRequest request;
    request.folder = std::string(test::ScriptedEnumeration::kRoot);
    request.show = kShowFilesAndFolders;
    for (const bool reverse : {false, true}) {
        request.sort = {K::kSize, reverse};
        for (const int threads : {1, 2, 8}) {
            EXPECT_EQ(LinesOf(request, threads, &e),
                      reverse ? (std::vector<std::string>{"small", "mid", "big", "dir/", "bad"})
                              : (std::vector<std::string>{"big", "mid", "small", "bad", "dir/"}))
                << threads << " threads";
        }
    }
    // Every other entry has the same time here: the one without a time still
    // comes after them.
    request.sort = {K::kTime};
    EXPECT_EQ(LinesOf(request, 1, &e),
              (std::vector<std::string>{"big", "dir/", "mid", "small", "bad"}));
}

// Times are compared to the nanosecond: within one second the newer comes first,
// where names alone would put it second.
TEST(Orders, TimesToTheNanosecond) {
    test::TestTree tree("f a 1\nf b 1\nf c 1\n");
    const auto setTime = [&](const char* name, long nanoseconds) {
        const timespec times[2] = {{1600000000, nanoseconds}, {1600000000, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, tree.path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    setTime("a", 100);
    setTime("b", 101);
    setTime("c", 100);
    ListingRequest request;
    request.folder = tree.root();
    request.sort.key = K::kTime;
    for (const int threads : {1, 2, 8}) {
        EXPECT_EQ(LinesOf(request, threads), (std::vector<std::string>{"b", "a", "c"}));
    }
    request.sort.reverse = true;
    EXPECT_EQ(LinesOf(request, 1), (std::vector<std::string>{"c", "a", "b"}));
}

// Random trees: every key, each way round, with folders first or not, as the plain
// reference orders them, and the same at every thread count.
void BuildRandomTree(test::TestTree& tree, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::vector<std::string> folders{""};
    const char* const extensions[] = {"", ".txt", ".TXT", ".gz", ".tar.gz", "."};
    for (int i = 0; i < 160; ++i) {
        const std::string parent = folders[pick(static_cast<unsigned>(folders.size()))];
        const std::string path = (parent.empty() ? "" : parent + "/") + (pick(2) ? "n" : "N") +
                                 std::to_string(pick(40)) + "_" + std::to_string(i) +
                                 extensions[pick(6)];
        if (pick(5) == 0) {
            tree.folder(path);
            folders.push_back(path);
        } else {
            tree.file(path, pick(4) * 100);  // many ties
        }
        tree.setTime(path, 1000000000 + pick(5) * 3600);
    }
    for (const std::string& folder : folders) {
        if (!folder.empty()) tree.setTime(folder, 1000000000 + pick(5) * 3600);
    }
}

class RandomOrders : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomOrders, AsTheReferenceAtEveryThreadCount) {
    test::TestTree tree;
    BuildRandomTree(tree, GetParam());
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns = {Column::kName, Column::kPath};
    for (const SortKey key : {K::kName, K::kSize, K::kTime, K::kExtension, K::kNone}) {
        for (const bool reverse : {false, true}) {
            for (const bool foldersFirst : {false, true}) {
                request.sort = {key, reverse, foldersFirst};
                SCOPED_TRACE(std::string(SortKeyName(key)) + (reverse ? " reversed" : "") +
                             (foldersFirst ? " folders first" : ""));
                const std::vector<std::string> one = LinesOf(request, 1);
                EXPECT_EQ(one, test::ReferenceWalk(request));
                EXPECT_GE(one.size(), 100u);
                for (const int threads : {2, 8}) EXPECT_EQ(LinesOf(request, threads), one);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOrders, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace tavrin
