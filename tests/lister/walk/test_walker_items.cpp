// The items column: each folder's count of entries as the listing would show them
// with Show "Files and Folders" (hidden ones only with showHidden, excluded names
// not counted, name patterns not applied), "-" for files, "?" for a folder that
// cannot be read; the same bytes at every thread count, recursive or not, whether
// the lines held go to the hold store's file or not; a live sink gets each folder's
// line at once and its count later.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;

constexpr const char* kTree =
    "d a\n"
    "f a/1 1\nf a/2 2\nf a/.hidden 3\nf a/skip.o 4\n"
    "d a/b\nf a/b/x 1\nd a/b/c\nd a/b/c/d\n"
    "d empty\n"
    "d .dot\nf .dot/in 1\n"
    "f top 1\n"
    "l to-a a\n"
    "d many\n";

struct ItemsCase {
    const char* label;
    bool recursive;
    int maxDepth;
    bool hidden;
    std::vector<std::string> patterns;         // name patterns: they choose lines, not counts
    std::map<std::string, std::string> items;  // by path below the root
};

void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.label; }

ListingRequest RequestOf(const ItemsCase& c, const std::string& root) {
    ListingRequest request;
    request.folder = root;
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = c.recursive;
    request.maxDepth = c.maxDepth;
    request.showHidden = c.hidden;
    request.columns = {Column::kPath, Column::kItems};
    request.sort.key = SortKey::kName;  // a before to-a: the link is the folder met again
    request.excludePatterns.emplace_back("*.o", false);
    for (const std::string& p : c.patterns) request.namePatterns.emplace_back(p, false);
    return request;
}

class Items : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(Items, CountedAsListedAtEveryThreadCountAndHoldBound) {
    const ItemsCase& c = GetParam();
    test::TestTree tree(kTree);
    for (int i = 0; i < 300; ++i) tree.file("many/f" + std::to_string(i), 0);
    const ListingRequest request = RequestOf(c, tree.root());
    std::vector<std::string> reference;
    for (const int threads : {1, 2, 8, 16}) {
        for (const std::size_t hold : {std::size_t{0}, std::size_t{64}}) {
            const std::vector<std::string> lines = test::HeldLinesOf(request, threads, hold);
            if (reference.empty()) {
                reference = lines;
                std::map<std::string, std::string> items;
                for (const std::string& line : lines) {
                    if (line.find("/many/") != std::string::npos) continue;
                    const std::size_t tab = line.find('\t');
                    items[line.substr(tree.root().size() + 1, tab - tree.root().size() - 1)] =
                        line.substr(tab + 1);
                }
                EXPECT_EQ(items, c.items);
            } else {
                EXPECT_EQ(lines, reference) << threads << " threads, hold " << hold;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Items,
    ::testing::Values(
        ItemsCase{"one_folder",
                  false,
                  0,
                  false,
                  {},
                  {{"a", "3"}, {"empty", "0"}, {"top", "-"}, {"to-a", "3"}, {"many", "300"}}},
        ItemsCase{"one_folder_with_hidden",
                  false,
                  0,
                  true,
                  {},
                  {{"a", "4"},
                   {"empty", "0"},
                   {".dot", "1"},
                   {"top", "-"},
                   {"to-a", "4"},
                   {"many", "300"}}},
        ItemsCase{"name_patterns_choose_lines_not_counts",
                  false,
                  0,
                  false,
                  {"a", "e*"},
                  {{"a", "3"}, {"empty", "0"}}},
        // The link to a is listed, not entered again: it is counted apart.
        ItemsCase{"recursive",
                  true,
                  0,
                  false,
                  {},
                  {{"a", "3"},
                   {"a/1", "-"},
                   {"a/2", "-"},
                   {"a/b", "2"},
                   {"a/b/x", "-"},
                   {"a/b/c", "1"},
                   {"a/b/c/d", "0"},
                   {"empty", "0"},
                   {"top", "-"},
                   {"to-a", "3"},
                   {"many", "300"}}}));

// A live sink gets each folder's line at once, its count shown as pending, and the
// complete line later; in the end its lines are the complete ones a sink of
// complete lines gets, at every thread count.
class LiveSink final : public LineSink {
  public:
    void append(std::string_view line) override { lines.emplace_back(line); }
    bool takesWaitingLines() const override { return true; }
    void appendWaiting(std::uint64_t number, std::string_view line) override {
        EXPECT_EQ(number, lines.size());
        EXPECT_NE(line.find(kPendingText), std::string_view::npos) << line;
        lines.emplace_back(line);
        ++waiting;
    }
    void complete(std::uint64_t number, std::string_view line) override {
        ASSERT_LT(number, lines.size());
        EXPECT_NE(lines[number].find(kPendingText), std::string::npos) << "completed twice";
        lines[number] = line;
        ++completed;
    }
    std::vector<std::string> lines;
    int waiting = 0, completed = 0;
};

// The same with the totals (folder sizes, total items), whose lines complete once
// their sub-trees are walked.
TEST(Items, LiveSinkGetsWaitingLinesAndTheirCompletions) {
    test::TestTree tree(kTree);
    for (const bool recursive : {false, true}) {
        for (const bool totals : {false, true}) {
            ListingRequest request = RequestOf({"live", recursive, 0, true, {}, {}}, tree.root());
            if (totals) {
                request.folderSizes = true;
                request.columns = {Column::kPath, Column::kSize, Column::kItems,
                                   Column::kTotalItems};
            }
            CollectingSink complete;
            ListFolder(request, complete, {.limits = WalkLimits{16, 1, 1}});
            for (const int threads : {1, 2, 8, 16}) {
                LiveSink live;
                ListFolder(request, live, {.limits = WalkLimits{16, threads, threads}});
                EXPECT_EQ(live.lines, complete.lines) << threads << " threads";
                EXPECT_EQ(live.waiting, recursive ? 8 : 5);
                EXPECT_EQ(live.completed, live.waiting);
            }
        }
    }
}

}  // namespace
}  // namespace tavrin
