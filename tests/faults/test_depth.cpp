// Depth: a 20,000-deep chain, paths past PATH_MAX, and deep, wide trees walked
// with few descriptors (a tiny handle cap, or `ulimit -n`) list whole, in the same
// order as with plenty.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "lister/fs/EntryEnumeration.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

ListingRequest WalkEverything(const std::string& folder, bool fullPath) {
    ListingRequest request;
    request.folder = folder;
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    SwitchColumn(request.columns, Column::kPath, fullPath);
    return request;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------------------

constexpr int kChainDepth = 20000;

struct ChainCase {
    const char* name;
    int maxOpenFolders;
    std::optional<rlim_t> openFileLimit;
};

const ChainCase kChainCases[] = {
    {"DefaultCap", 16, std::nullopt}, {"CapTwo", 2, std::nullopt},
    {"CapThree", 3, std::nullopt},    {"OpenFileLimit32", 16, 32},
    {"OpenFileLimit32CapTwo", 2, 32},
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class DeepChain : public testing::TestWithParam<ChainCase> {
  protected:
    static void SetUpTestSuite() {
        tree_ = new test::TestTree;
        MakeChain(tree_->root(), kChainDepth, "d", "leaf");
    }
    static void TearDownTestSuite() { delete tree_; }
    static test::TestTree* tree_;
};

test::TestTree* DeepChain::tree_ = nullptr;

// Checks each line as it comes: line i is "d/" and the path of the i-th folder,
// the last one the leaf file. The lines are too long to keep (400 MB in all).
class ChainSink final : public LineSink {
  public:
    explicit ChainSink(std::string root) : path_(std::move(root)) {}
    void append(std::string_view line) override {
        ++count;
        bool good;
        if (count <= kChainDepth) {
            path_ += "/d";
            good = line.substr(0, 3) == "d/\t" && line.substr(3) == path_;
        } else {
            good = count == kChainDepth + 1 && line.substr(0, 5) == "leaf\t" &&
                   line.substr(5) == path_ + "/leaf";
        }
        if (!good && firstBad == 0) firstBad = count;
    }
    long count = 0;
    long firstBad = 0;

  private:
    std::string path_;
};

TEST_P(DeepChain, ListsWhole) {
    const ChainCase& c = GetParam();
    const ChildOutcome child = RunInChild({120, false, c.openFileLimit}, [&](int fd) {
        ChainSink sink(tree_->root());
        RecordingObserver observer;
        PosixEnumeration enumeration;
        ListFolder(WalkEverything(tree_->root(), true), sink,
                   {.enumeration = &enumeration,
                    .observer = &observer,
                    .limits = WalkLimits{c.maxOpenFolders}});
        WriteAll(fd, std::to_string(sink.count) + " " + std::to_string(sink.firstBad) + " " +
                         std::to_string(observer.reports.size()));
    });
    ASSERT_EQ(child.status, 0) << DescribeStatus(child.status) << ": " << child.output;
    long lines = 0, firstBad = 0, reports = 0;
    ASSERT_EQ(std::sscanf(child.output.c_str(), "%ld %ld %ld", &lines, &firstBad, &reports), 3)
        << child.output;
    EXPECT_EQ(lines, kChainDepth + 1);
    EXPECT_EQ(firstBad, 0) << "first wrong line: " << firstBad;
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Walk, DeepChain, testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DeepChainCommand : public DeepChain {};

TEST_F(DeepChainCommand, ListsWholeUnderUlimit32) {
    MemoryFile out, err;
    ProgramRun run = ListRun({"--show", "both", "--recursive", tree_->root()});
    run.stdoutFd = out.fd();
    run.stderrFd = err.fd();
    run.openFiles = 32;
    const int status = RunProgram(run).waitStatus;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(err.contents(), "");
    const std::vector<std::string> lines = SplitLines(out.contents());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kChainDepth + 1));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "d/"), kChainDepth);
    EXPECT_EQ(lines.back(), "leaf");
}

// ---------------------------------------------------------------------------
// Paths longer than PATH_MAX (4096 bytes): 20 folders of 250-byte names.

class LongPath : public testing::Test {
  protected:
    void SetUp() override { MakeChain(tree_.root(), kLevels, name_, "end"); }
    void TearDown() override { RemoveTree(tree_.path(name_)); }

    std::vector<std::string> ExpectedLines() const {
        std::vector<std::string> lines;
        std::string path = tree_.root();
        for (int i = 0; i < kLevels; ++i) {
            path += "/" + name_;
            lines.push_back(name_ + "/\t" + path);
        }
        lines.push_back("end\t" + path + "/end");
        return lines;
    }
    std::string DeepestFolder() const {
        std::string path = tree_.root();
        for (int i = 0; i < kLevels; ++i) path += "/" + name_;
        return path;
    }

    static constexpr int kLevels = 20;
    test::TestTree tree_;
    const std::string name_ = std::string(250, 'n');
};

TEST_F(LongPath, WalkListsWhole) {
    const WalkOutcome walk = WalkInChild(WalkEverything(tree_.root(), true), {60, false, {}});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    const std::vector<std::string> expected = ExpectedLines();
    ASSERT_GT(expected.back().size(), 4096u);
    EXPECT_EQ(walk.lines, expected);
    EXPECT_EQ(walk.reports, std::vector<Report>{});
}

TEST_F(LongPath, CommandPrintsWhole) {
    MemoryFile out, err;
    ProgramRun run = ListRun({"--show", "both", "--recursive", "--full-path", tree_.root()});
    run.stdoutFd = out.fd();
    run.stderrFd = err.fd();
    const int status = RunProgram(run).waitStatus;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(err.contents(), "");
    EXPECT_EQ(SplitLines(out.contents()), ExpectedLines());
}

// A start folder whose own path is past PATH_MAX cannot be opened by its path in
// one go: the walk follows it name by name and lists it whole.
TEST_F(LongPath, StartFolderPastPathMaxListsWhole) {
    const std::string deepest = DeepestFolder();
    ASSERT_GT(deepest.size(), 4096u);
    for (const int threads : {1, 8}) {
        const WalkOutcome walk = WalkInChild(WalkEverything(deepest, true), {60, false, {}},
                                             WalkLimits{16, threads, threads});
        ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
        EXPECT_EQ(walk.lines, std::vector<std::string>{"end\t" + deepest + "/end"});
        EXPECT_EQ(walk.reports, std::vector<Report>{});
    }
}

// ---------------------------------------------------------------------------
// A deep and wide tree, with links back up and one out of the listed folder (whose
// ".." is not the folder it was reached from), walked with few handles or few
// descriptors: the same lines in the same order as with plenty.

struct ScarceCase {
    const char* name;
    int maxOpenFolders;
    std::optional<rlim_t> openFileLimit;
};

const ScarceCase kScarceCases[] = {
    {"CapTwo", 2, std::nullopt}, {"CapThree", 3, std::nullopt}, {"OpenFileLimit32", 16, 32},
    {"OpenFileLimit16", 16, 16}, {"OpenFileLimit10", 16, 10},   {"OpenFileLimit10CapTwo", 2, 10},
};

void PrintTo(const ScarceCase& c, std::ostream* os) { *os << c.name; }

class DeepAndWide : public testing::TestWithParam<ScarceCase> {
  protected:
    static void SetUpTestSuite() {
        tree_ = new test::TestTree;
        tree_->folder("listed");
        std::vector<std::string> level{"listed"};
        for (int depth = 0; depth < 4; ++depth) {
            std::vector<std::string> next;
            for (const std::string& parent : level) {
                for (const char* name : {"p", "q", "r"}) {
                    const std::string path = parent + "/" + name;
                    tree_->folder(path);
                    tree_->file(path + "/one", 1);
                    tree_->file(path + "/two", 2);
                    next.push_back(path);
                }
            }
            level = next;
        }
        for (const std::string& leaf : level) {
            MakeChain(tree_->path(leaf), 25, "c", "bottom");
            std::string bottom = leaf;
            for (int i = 0; i < 25; ++i) bottom += "/c";
            tree_->link(bottom + "/up", "../../../../..");
        }
        tree_->link(level[40] + "/ext", "../../../../../outside");
        tree_->folder("outside");
        MakeChain(tree_->path("outside"), 30, "o", "far");
    }
    static void TearDownTestSuite() { delete tree_; }
    static test::TestTree* tree_;
};

test::TestTree* DeepAndWide::tree_ = nullptr;

TEST_P(DeepAndWide, SameLinesAsWithPlenty) {
    const ScarceCase& c = GetParam();
    const ListingRequest request = WalkEverything(tree_->path("listed"), true);
    const WalkOutcome reference = WalkInChild(request, {120, false, std::nullopt});
    ASSERT_EQ(reference.status, 0) << DescribeStatus(reference.status);
    ASSERT_EQ(reference.reports, std::vector<Report>{});
    // 120 folders with 2 files each, 81 chains of 25 with a file and a link back up
    // at the bottom, and the chain of 30 outside with its file.
    ASSERT_EQ(reference.lines.size(), 120u * 3 + 81u * 27 + 1 + 31);

    const WalkOutcome walk =
        WalkInChild(request, {120, false, c.openFileLimit}, WalkLimits{c.maxOpenFolders});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    EXPECT_EQ(walk.reports, std::vector<Report>{});
    EXPECT_EQ(walk.lines.size(), reference.lines.size());
    EXPECT_TRUE(walk.lines == reference.lines) << "the lines differ from a walk with plenty";
}

INSTANTIATE_TEST_SUITE_P(Walk, DeepAndWide, testing::ValuesIn(kScarceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::faults
