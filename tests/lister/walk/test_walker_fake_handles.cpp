// The walker driven by the scripted enumeration, its handles and workers: the same
// lines within any cap on open folders, the way back up gone, stopping with
// everything released, entries gone before a worker examines them, a big folder's
// chunks stopped while examined, and more workers on a slow file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/lister/walk/FakeWalk.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"

namespace tavrin {
namespace {

using test::CollectingSink;
using test::ExpectBalanced;
using test::kThreadCounts;
using test::RecordingObserver;
using test::Report;
using test::Request;
using test::ScriptedEnumeration;

// A chain `depth` deep where each level also holds a file and a side folder
// listed after the chain's next folder, so the walk needs each level again.
std::string Comb(int depth) {
    std::string chain, rest, path;
    for (int i = 0; i < depth; ++i) {
        path += (i ? "/" : "") + std::string("d");
        chain += "d " + path + "\n";  // first, so that each level lists "d" first
        rest += "f " + path + "/f" + std::to_string(i) + "\nd " + path + "/side\nf " + path +
                "/side/s" + std::to_string(i) + "\n";
    }
    return chain + rest + "f " + path + "/bottom\n";
}

class FakeHandleCap : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

TEST_P(FakeHandleCap, SameLinesWithinTheCap) {
    const auto [cap, parentsLie, threads] = GetParam();
    ScriptedEnumeration reference(Comb(40));
    CollectingSink expected;
    ListFolder(Request(), expected, {.enumeration = &reference, .limits = WalkLimits{1000, 1}});

    ScriptedEnumeration e(Comb(40));
    if (parentsLie) e.parentsLeadElsewhere();  // as for folders reached through links
    CollectingSink sink;
    RecordingObserver observer;
    ListFolder(
        Request(), sink,
        {.enumeration = &e, .observer = &observer, .limits = WalkLimits{cap, threads, threads}});
    EXPECT_EQ(sink.lines, expected.lines);
    EXPECT_EQ(sink.lines.size(), 40u * 4u + 1u);
    // One extra only while checking the way back up; each worker holds one at most,
    // and read-ahead may keep a bounded number for opening sub-folders by name.
    EXPECT_LE(e.peakHandles(), cap + 1 + (threads > 1 ? threads - 1 + kMaxKeptFolderHandles : 0));
    EXPECT_TRUE(observer.reports.empty());
    ExpectBalanced(e);
}

INSTANTIATE_TEST_SUITE_P(Caps, FakeHandleCap,
                         ::testing::Combine(::testing::Values(2, 3, 8), ::testing::Bool(),
                                            ::testing::ValuesIn(kThreadCounts)));

TEST(FakeWalk, WayBackGoneIsReportedAndTheRestListed) {
    ScriptedEnumeration e(Comb(6));
    e.parentsLeadElsewhere();
    // After the walk gave up the handle of d/d, its way back vanishes.
    struct Vanisher final : LineSink {
        ScriptedEnumeration* e;
        std::vector<std::string> lines;
        void append(std::string_view line) override {
            lines.emplace_back(line);
            if (line == "bottom") e->failOpen("d/d", ENOENT);
        }
    } sink;
    sink.e = &e;
    RecordingObserver observer;
    ListFolder(Request(), sink,
               {.enumeration = &e, .observer = &observer, .limits = WalkLimits{2, 1}});
    ASSERT_FALSE(observer.reports.empty());
    EXPECT_EQ(observer.reports[0].error, ENOENT);
    // Levels above the lost one still list their side folders.
    std::size_t sides = 0;
    for (const auto& line : sink.lines) sides += line.starts_with("s");
    EXPECT_GE(sides, 2u);
    ExpectBalanced(e);
}

TEST(FakeWalk, StopEndsTheWalkWithEverythingReleased) {
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(Comb(30));
        std::stop_source stop;
        struct Stopper final : LineSink {
            std::stop_source* stop;
            std::vector<std::string> lines;
            void append(std::string_view line) override {
                lines.emplace_back(line);
                if (lines.size() == 20) stop->request_stop();
            }
        } sink;
        sink.stop = &stop;
        EXPECT_EQ(ListFolder(Request(), sink,
                             {.enumeration = &e,
                              .limits = WalkLimits{16, threads, threads},
                              .stop = stop.get_token()}),
                  WalkEnd::kStopped);
        EXPECT_EQ(sink.lines.size(), 20u);
        ExpectBalanced(e);
    }
}

// A folder of `entries` files with sub-folders "s0".."s{folders-1}" among them (each
// holding one file), inside "top/".
std::string BigFolder(int entries, int folders) {
    std::string tree = "d top\n";
    for (int i = 0; i < entries; ++i) {
        if (i % (entries / folders) == 0 && i / (entries / folders) < folders) {
            const std::string sub = "top/s" + std::to_string(i / (entries / folders));
            tree += "d " + sub + "\nf " + sub + "/inner 7\n";
        }
        tree += "f top/f" + std::to_string(i) + " " + std::to_string(i) + "\n";
    }
    return tree;
}

// An entry deleted after its folder's names were read, before a worker examined
// it: no line, and a folder among them is not walked (it is gone, not unreadable).
TEST(FakeWalk, EntryGoneBeforeItIsExaminedGetsNoLine) {
    const std::string tree = BigFolder(200, 4);
    ListingRequest request = Request();
    SwitchColumn(request.columns, Column::kSize, true);
    ScriptedEnumeration whole(tree);
    CollectingSink reference;
    ListFolder(request, reference, {.enumeration = &whole, .limits = WalkLimits{16, 1}});
    ASSERT_EQ(reference.lines.size(), 1u + 200 + 4 + 4);
    std::vector<std::string> expected;
    for (const std::string& line : reference.lines) {
        if (line.rfind("f17\t", 0) == 0 || line.rfind("s2/\t", 0) == 0) continue;
        expected.push_back(line);
    }
    // s2's own "inner" goes too: the third of the four.
    std::size_t inner = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (*it == "inner\t7" && inner++ == 2) {
            expected.erase(it);
            break;
        }
    }
    for (const int threads : {2, 8}) {
        ScriptedEnumeration e(tree);
        e.vanishBeforeExamined("top/f17");
        e.vanishBeforeExamined("top/s2");
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(
            request, sink,
            {.enumeration = &e, .observer = &observer, .limits = WalkLimits{16, threads, threads}});
        EXPECT_GT(e.examined(), 200) << threads;
        EXPECT_EQ(sink.lines, expected) << threads;
        EXPECT_EQ(observer.reports, std::vector<Report>{}) << threads;
        ExpectBalanced(e);
    }
}

// A big folder's chunks are examined by several threads; stopping from the sink
// while they run ends the walk at once with every handle closed.
TEST(FakeWalk, StopWhileABigFolderIsExamined) {
    for (const int threads : {2, 8}) {
        ScriptedEnumeration e(BigFolder(3000, 30));
        ListingRequest request = Request();
        request.columns = ColumnsOf({true, true, true});
        std::stop_source stop;
        struct Stopper final : LineSink {
            std::stop_source* stop;
            std::size_t lines = 0;
            void append(std::string_view) override {
                if (++lines == 2) stop->request_stop();
            }
        } sink;
        sink.stop = &stop;
        EXPECT_EQ(ListFolder(request, sink,
                             {.enumeration = &e,
                              .limits = WalkLimits{16, threads, threads},
                              .stop = stop.get_token()}),
                  WalkEnd::kStopped);
        EXPECT_EQ(sink.lines, 2u);
        ExpectBalanced(e);
    }
}

// On a slow file system more workers work at once than the walk started with; the
// lines stay the same.
TEST(FakeWalk, MoreWorkersRunWhileRequestsWait) {
    const std::string tree = BigFolder(400, 40);
    ListingRequest request = Request();
    SwitchColumn(request.columns, Column::kSize, true);
    ScriptedEnumeration quick(tree);
    CollectingSink reference;
    ListFolder(request, reference, {.enumeration = &quick, .limits = WalkLimits{16, 1}});

    ScriptedEnumeration slow(tree);
    slow.slowDown(std::chrono::milliseconds(2));
    CollectingSink sink;
    WalkLimits limits{16, 8};
    limits.runningAtFirst = 1;
    ListFolder(request, sink, {.enumeration = &slow, .limits = limits});
    EXPECT_EQ(sink.lines, reference.lines);
    // One worker and the writer at first; 7 workers and the writer at most.
    EXPECT_GE(slow.peakInFlight(), 4);
    ExpectBalanced(slow);

    // A walk of names alone starts with the writer alone, and takes workers on once
    // its own reads are seen to wait.
    ScriptedEnumeration names(tree);
    names.slowDown(std::chrono::milliseconds(2));
    CollectingSink namesSink;
    ListFolder(Request(), namesSink, {.enumeration = &names, .limits = WalkLimits{16, 8}});
    EXPECT_EQ(namesSink.lines.size(), 1u + 400 + 40 + 40);
    EXPECT_GE(names.peakInFlight(), 3);
    ExpectBalanced(names);
}

}  // namespace
}  // namespace tavrin
