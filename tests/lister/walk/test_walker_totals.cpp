// Folder totals: with folderSizes a folder's size is the bytes of the files below
// it, and total-items its entries below it, both recursively under the walk's
// rules, checked against sums this test makes itself (each file once by device and
// inode, hidden ones only with showHidden, excluded sub-trees left out, links
// followed or not), listed recursively or not, the same bytes at every thread count
// and whether the held lines spill to the file or not; a total missing a folder
// that could not be read is partial ("+", JSON's "size_partial").
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::CollectingSink;
using test::ScriptedEnumeration;

// Sizes are powers of two, so that every sum tells which files it holds.
constexpr const char* kTree =
    "d a\n"
    "f a/1 1\nf a/2 2\nf a/.hidden 4\n"
    "d a/b\nf a/b/x 8\nd a/b/c\nf a/b/c/y 16\n"
    "d a/skip\nf a/skip/z 32\n"  // excluded: neither counted nor entered
    "d a/.dot\nf a/.dot/w 64\n"
    "d e\n"
    "d h\nf h/big 128\n"
    "f top 256\n"
    "l h/to-top ../top\n"
    "l to-a2 a/2\n";

struct Sum {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

// The reference: the tree walked by std::filesystem in name order (the listing's
// order, bytes being names here), each file's bytes counted where it is met first.
class Reference {
  public:
    Reference(bool hidden, bool follow) : hidden_(hidden), follow_(follow) {}

    Sum total(const fs::path& folder, std::map<std::string, Sum>& byPath, const std::string& root) {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        Sum sum;
        for (const fs::path& path : names) {
            const std::string name = path.filename().string();
            if ((!hidden_ && name.front() == '.') || name == "skip") continue;
            ++sum.entries;
            struct stat st {};
            const int got = follow_ ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
            EXPECT_EQ(got, 0) << path;
            if (S_ISDIR(st.st_mode)) {
                const Sum below = total(path, byPath, root);
                byPath[path.string().substr(root.size() + 1)] = below;
                sum.bytes += below.bytes;
                sum.entries += below.entries;
            } else if (seen_.insert({st.st_dev, st.st_ino}).second) {
                sum.bytes += static_cast<std::uint64_t>(st.st_size);
            }
        }
        return sum;
    }

  private:
    bool hidden_, follow_;
    std::set<std::pair<dev_t, ino_t>> seen_;
};

struct TotalsCase {
    const char* label;
    bool recursive;
    bool hidden;
    bool follow;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.label; }

class Totals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(Totals, MatchTheReferenceAtEveryThreadCountAndHoldBound) {
    const TotalsCase& c = GetParam();
    test::TestTree tree(kTree);
    // Hard links: a second name of a/b/x in h (met after it), and of h/big in a
    // (met before it).
    ASSERT_EQ(::link(tree.path("a/b/x").c_str(), tree.path("h/x-again").c_str()), 0);
    ASSERT_EQ(::link(tree.path("h/big").c_str(), tree.path("a/big-first").c_str()), 0);

    std::map<std::string, Sum> expected;
    Reference(c.hidden, c.follow).total(tree.root(), expected, tree.root());

    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFolders;
    request.scanSubFolders = c.recursive;
    request.showHidden = c.hidden;
    request.followLinks = c.follow;
    request.folderSizes = true;
    request.columns = {Column::kPath, Column::kSize, Column::kTotalItems};
    request.sort.key = SortKey::kName;
    request.excludePatterns.emplace_back("skip", false);

    std::vector<std::string> reference;
    for (const int threads : {1, 2, 8}) {
        for (const std::size_t hold : {std::size_t{0}, std::size_t{64}}) {
            const std::vector<std::string> lines = test::HeldLinesOf(request, threads, hold);
            if (!reference.empty()) {
                EXPECT_EQ(lines, reference) << threads << " threads, hold " << hold;
                continue;
            }
            reference = lines;
            std::map<std::string, std::string> got, wanted;
            for (const std::string& line : lines) {
                const std::size_t tab = line.find('\t');
                got[line.substr(tree.root().size() + 1, tab - tree.root().size() - 1)] =
                    line.substr(tab + 1);
            }
            for (const auto& [path, sum] : expected) {
                if (!c.recursive && path.find('/') != std::string::npos) continue;
                wanted[path] = std::to_string(sum.bytes) + "\t" + std::to_string(sum.entries);
            }
            EXPECT_EQ(got, wanted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Totals,
                         ::testing::Values(TotalsCase{"recursive", true, false, true},
                                           TotalsCase{"recursive_hidden", true, true, true},
                                           TotalsCase{"one_folder", false, false, true},
                                           TotalsCase{"one_folder_hidden", false, true, true},
                                           TotalsCase{"links_not_followed", true, false, false},
                                           TotalsCase{"one_folder_links_not_followed", false, true,
                                                      false}));

// The reference itself tells the cases apart: without it the table could not fail
// on a rule the walk gets wrong in every case alike.
TEST(Totals, TheReferenceCountsEachRule) {
    test::TestTree tree(kTree);
    ASSERT_EQ(::link(tree.path("h/big").c_str(), tree.path("a/big-first").c_str()), 0);
    std::map<std::string, Sum> plain, hidden, unfollowed;
    Reference(false, true).total(tree.root(), plain, tree.root());
    Reference(true, true).total(tree.root(), hidden, tree.root());
    Reference(false, false).total(tree.root(), unfollowed, tree.root());
    EXPECT_EQ(plain["a"].bytes, 1u + 2 + 8 + 16 + 128);
    EXPECT_EQ(hidden["a"].bytes, 1u + 2 + 4 + 8 + 16 + 64 + 128);
    EXPECT_EQ(plain["h"].bytes, 256u);     // big counted in a; the link to top is top's
    EXPECT_EQ(unfollowed["h"].bytes, 6u);  // the link's own size: "../top"
}

// Through the scripted enumeration: a folder that cannot be read has no totals
// ("?") and leaves those above it partial, in every format's way (JSON: the
// number and "<column>_partial": true); the items of a whole folder stay. A
// folder's lines come before its sub-folders' (depth first).
struct PartialCase {
    const char* label;
    OutputFormat format;
    bool nul;
    SizeStyle style;
    std::vector<std::string> lines;
};

void PrintTo(const PartialCase& c, std::ostream* os) { *os << c.label; }

// The fields of a -0 record: each followed by its NUL.
std::string Nul(std::initializer_list<std::string_view> fields) {
    std::string record;
    for (const std::string_view field : fields) record.append(field).push_back('\0');
    return record;
}

class PartialTotals : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialTotals, UnreadableFolderMarksTheTotalsAboveIt) {
    const PartialCase& c = GetParam();
    for (const int threads : {1, 2, 8}) {
        ScriptedEnumeration fake(
            "d a\nf a/f1 1000\nd a/locked\nf a/locked/in 5\nd a/ok\nf a/ok/g 2000\n"
            "d b\nf b/h 3000\n");
        fake.failStart("a/locked", EACCES);
        ListingRequest request;
        request.folder = std::string(ScriptedEnumeration::kRoot);
        request.show = kShowFolders;
        request.scanSubFolders = true;
        request.folderSizes = true;
        request.columns = {Column::kName, Column::kSize, Column::kItems, Column::kTotalItems};
        request.format = c.format;
        request.nulSeparated = c.nul;
        request.sizeStyle = c.style;
        EXPECT_EQ(test::LinesOf(request, threads, &fake), c.lines) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartialTotals,
    ::testing::Values(
        PartialCase{"tsv",
                    OutputFormat::kTsv,
                    false,
                    SizeStyle::kBytes,
                    {"a/\t3000+\t3\t4+", "b/\t3000\t1\t1", "locked/\t?\t?\t?", "ok/\t2000\t1\t1"}},
        PartialCase{"nul",
                    OutputFormat::kTsv,
                    true,
                    SizeStyle::kBytes,
                    {Nul({"a/", "3000+", "3", "4+"}), Nul({"b/", "3000", "1", "1"}),
                     Nul({"locked/", "?", "?", "?"}), Nul({"ok/", "2000", "1", "1"})}},
        PartialCase{"human_readable",
                    OutputFormat::kTsv,
                    false,
                    SizeStyle::kHumanReadable,
                    {"a/\t3.0K+\t3\t4+", "b/\t3.0K\t1\t1", "locked/\t?\t?\t?", "ok/\t2.0K\t1\t1"}},
        PartialCase{"json",
                    OutputFormat::kJson,
                    false,
                    SizeStyle::kBytes,
                    {R"({"name":"a","size":3000,"size_partial":true,"items":3,"total-items":4,)"
                     R"("total-items_partial":true})",
                     R"({"name":"b","size":3000,"items":1,"total-items":1})",
                     R"({"name":"locked","size":null,"items":null,"total-items":null})",
                     R"({"name":"ok","size":2000,"items":1,"total-items":1})"}}));

// The sub-trees are walked for the totals only where a folder's line shows them.
TEST(Totals, WalkBelowTheListingOnlyForFoldersLines) {
    for (const ShowMode show : {kShowFiles, kShowFolders, kShowFilesAndFolders}) {
        ScriptedEnumeration fake("d a\nd a/b\nf a/b/f 10\nf g 5\n");
        ListingRequest request;
        request.folder = std::string(ScriptedEnumeration::kRoot);
        request.show = show;
        request.folderSizes = true;
        request.columns = {Column::kName, Column::kSize};
        test::LinesOf(request, 1, &fake);
        const std::vector<std::string> wanted = show == kShowFiles
                                                    ? std::vector<std::string>{""}
                                                    : std::vector<std::string>{"", "a", "a/b"};
        EXPECT_EQ(fake.reads(), wanted) << show;
    }
}

// A stop cuts the walk short: the totals of the folders it was in are partial, those
// of folders it never reached unknown; nothing waits when ListFolder returns.
class StoppingSink final : public LineSink {
  public:
    explicit StoppingSink(std::stop_source& stop) : stop_(stop) {}
    void append(std::string_view line) override { lines.emplace_back(line); }
    bool takesWaitingLines() const override { return true; }
    void appendWaiting(std::uint64_t, std::string_view line) override {
        lines.emplace_back(line);
        if (line == "b/\t\xe2\x80\xa6\t\xe2\x80\xa6") stop_.request_stop();
    }
    void complete(std::uint64_t number, std::string_view line) override { lines.at(number) = line; }
    std::vector<std::string> lines;

  private:
    std::stop_source& stop_;
};

TEST(Totals, StopLeavesThemPartialOrUnknown) {
    for (const int threads : {1, 2, 8}) {
        ScriptedEnumeration fake("d a\nd a/b\nf a/b/f 10\nf a/g 5\nd c\nf c/h 7\n");
        ListingRequest request;
        request.folder = std::string(ScriptedEnumeration::kRoot);
        request.show = kShowFolders;
        request.scanSubFolders = true;
        request.folderSizes = true;
        request.columns = {Column::kName, Column::kSize, Column::kTotalItems};
        std::stop_source stop;
        StoppingSink sink(stop);
        EXPECT_EQ(ListFolder(request, sink,
                             {.enumeration = &fake,
                              .limits = WalkLimits{16, threads, threads},
                              .stop = stop.get_token()}),
                  WalkEnd::kStopped);
        // What a was counted at the stop depends on how much of it was read (one
        // entry at a time, or whole by a worker): partial either way.
        ASSERT_EQ(sink.lines.size(), 3u) << threads << " threads";
        const std::string& a = sink.lines[0];
        EXPECT_EQ(a.substr(0, 3), "a/\t") << a;
        EXPECT_EQ(a.back(), '+') << a;
        EXPECT_EQ(a[a.find('\t', 3) - 1], '+') << a;
        EXPECT_EQ(sink.lines[1], "c/\t?\t?") << threads << " threads";
        EXPECT_EQ(sink.lines[2], "b/\t?\t?") << threads << " threads";
    }
}

}  // namespace
}  // namespace tavrin
