// The walker driven by the scripted enumeration: order, what it lists and reports,
// and failures of folders and of entries, without depending on what a real file
// system allows. Every case runs with 1, 2, 8 and 16 threads and must give the same.
// Handles, stopping and the worker threads: test_walker_fake_handles.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/lister/walk/FakeWalk.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;
using test::ExpectBalanced;
using test::kThreadCounts;
using test::RecordingObserver;
using test::Report;
using test::Request;
using test::ScriptedEnumeration;

// Cases build a scripted tree from text, set failures or links on it, run ListFolder over it and
// compare the collected lines, and where it matters the observer's reports, exactly and in order.
// The enumeration, sink and observer are made anew for each run, so that scripted failures and
// counters don't carry over. Two tables drive the failure cases, one for folders and one for
// single entries; a lambda in each row scripts the failure. In the tree text "d" is a folder, "f"
// a file with an optional size, "l" a link followed by its target. The order of the lines is the
// order in which a folder lists its entries.
constexpr std::string_view kSmallTree = R"(
d a
f a/a1
f a/a2
f f1
d b
f b/b1
f b/b2
f b/b3
d c
f c/c1
)";

// A file system that keeps no birth times (the fake keeps none, as tmpfs on older
// kernels): the created column says "?", the others their values; items through
// the fake's reads of names at every thread count.
TEST(FakeWalk, NoBirthTimesAndItems) {
    // The modified time is written as local time, so the zone is pinned; elsewhere 09:07 would
    // come out as another hour.
    test::ScopedTimeZone tz("UTC0");
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(kSmallTree);
        CollectingSink sink;
        // Sub-folders are scanned at the even counts (2, 8, 16) and not at 1, so the item counts
        // are checked both for folders that are walked and for folders that are only listed.
        ListingRequest request = Request(kShowFilesAndFolders, threads % 2 == 0);
        request.columns = {Column::kName, Column::kCreated, Column::kModified, Column::kItems};
        request.timeStyle.kind = TimeStyle::Kind::kLongIso;
        ListFolder(request, sink, {.enumeration = &e, .limits = WalkLimits{16, threads, threads}});
        std::vector<std::string> wanted{"a/\t?\t2012-05-04 09:07\t2", "f1\t?\t2012-05-04 09:07\t-",
                                        "b/\t?\t2012-05-04 09:07\t3", "c/\t?\t2012-05-04 09:07\t1"};
        // The files follow the root's four lines, folder by folder. They have no items, hence "-",
        // while the counts 2, 3 and 1 above match the files under a, b and c.
        if (request.scanSubFolders) {
            for (const char* file : {"a1", "a2", "b1", "b2", "b3", "c1"}) {
                wanted.push_back(std::string(file) + "\t?\t2012-05-04 09:07\t-");
            }
        }
        EXPECT_EQ(sink.lines, wanted) << threads << " threads";
        ExpectBalanced(e);
    }
}

TEST(FakeWalk, OrderIsEntriesThenSubFoldersDepthFirst) {
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(kSmallTree);
        CollectingSink sink;
        ListFolder(Request(), sink,
                   {.enumeration = &e, .limits = WalkLimits{16, threads, threads}});
        // The root's entries come first in the script's order, not by name (f1 stands before b/),
        // then the files of a, b and c in turn. The outer parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/", "a1", "a2", "b1",
                                                        "b2", "b3", "c1"}))
            << threads;
        ExpectBalanced(e);
    }
}

TEST(FakeWalk, WorkersAreUsedOnlyWhenAskedFor) {
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(kSmallTree);
        CollectingSink sink;
        ListFolder(Request(), sink,
                   {.enumeration = &e, .limits = WalkLimits{16, threads, threads}});
        // The calling thread is one of the threads asked for: 1 gives no worker, 16 gives 15.
        EXPECT_EQ(e.workers(), threads - 1);
    }
    ScriptedEnumeration refusing(kSmallTree);
    refusing.refuseWorkers();
    CollectingSink sink;
    ListFolder(Request(), sink, {.enumeration = &refusing, .limits = WalkLimits{16, 8}});
    // With its workers refused the walk still has to finish: 4 entries of the root and 2 + 3 + 1
    // files make 10 lines.
    EXPECT_EQ(sink.lines.size(), 10u);
}

struct FailureCase {
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* label;
    // A plain function pointer: the lambdas in the table can't capture anything. It must run
    // before the walk starts.
    void (*script)(ScriptedEnumeration&);
    std::vector<std::string> expected;
    Report report;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type;
// without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class FakeFailure : public ::testing::TestWithParam<FailureCase> {};

// The failing folder keeps its own line, since its parent was read without trouble; only what it
// holds is missing. For the start folder that leaves no lines at all.
TEST_P(FakeFailure, LosesOnlyThatFolder) {
    const FailureCase& c = GetParam();
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ScriptedEnumeration e(kSmallTree);
        c.script(e);
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(
            Request(), sink,
            {.enumeration = &e, .observer = &observer, .limits = WalkLimits{16, threads, threads}});
        EXPECT_EQ(sink.lines, c.expected);
        // Exactly one report: a failure told twice, by a worker and again by the writer for
        // instance, fails here too.
        EXPECT_EQ(observer.reports, std::vector<Report>{c.report});
        ExpectBalanced(e);
    }
}

// Failing to open and failing to start reading both lose the whole folder, while a read that
// breaks off after 2 entries keeps b1 and b2 and loses only b3. The path "" stands for the start
// folder, reported as "/fake".
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeFailure,
    ::testing::Values(FailureCase{"open_denied",
                                  [](ScriptedEnumeration& e) { e.failOpen("b", EACCES); },
                                  {"a/", "f1", "b/", "c/", "a1", "a2", "c1"},
                                  {"/fake/b", EACCES}},
                      FailureCase{"start_fails",
                                  [](ScriptedEnumeration& e) { e.failStart("a", EACCES); },
                                  {"a/", "f1", "b/", "c/", "b1", "b2", "b3", "c1"},
                                  {"/fake/a", EACCES}},
                      FailureCase{"read_fails_midway_keeps_what_was_read",
                                  [](ScriptedEnumeration& e) { e.failNextAfter("b", 2, EIO); },
                                  {"a/", "f1", "b/", "c/", "a1", "a2", "b1", "b2", "c1"},
                                  {"/fake/b", EIO}},
                      FailureCase{"vanished_before_open",
                                  [](ScriptedEnumeration& e) { e.failOpen("c", ENOENT); },
                                  {"a/", "f1", "b/", "c/", "a1", "a2", "b1", "b2", "b3"},
                                  {"/fake/c", ENOENT}},
                      FailureCase{"start_folder_unreadable",
                                  [](ScriptedEnumeration& e) { e.failStart("", EACCES); },
                                  {},
                                  {"/fake", EACCES}}),
    [](const auto& info) { return std::string(info.param.label); });

// An entry that cannot be examined is named itself, not the folder that was read
// fine: it keeps its line (by its kind alone, its size "?"), and the walk goes on. The
// same lines and reports at every thread count, in the folder's order (name order
// when sorted), before a failure of the folder's own read.
struct EntryFailureCase {
    const char* label;
    // Held per case because the last one needs a much bigger folder than the others.
    std::string tree;
    void (*script)(ScriptedEnumeration&);
    // Changes the request after Request() has filled it in, so a row states only what differs:
    // columns, sort order, exclusions or what to show.
    void (*ask)(ListingRequest&);
    std::vector<std::string> expected;
    // Compared in order. The third value, true, is set for an entry that failed and left out for a
    // folder whose read failed.
    std::vector<Report> reports;
};

void PrintTo(const EntryFailureCase& c, std::ostream* os) { *os << c.label; }

// b stands before a, so that the script's order and name order can be told apart. The link leads
// to a folder that is also listed directly; x must therefore appear once, whichever of the two is
// entered.
constexpr std::string_view kLinkTree = R"(
d top
f top/b 7
l top/link-into-locked locked
f top/a 5
d locked
f locked/x 1
)";

// The failing entries f3, f40 and f99 lie far apart, so when several threads examine the folder
// their reports still have to come out in the folder's order.
std::string ManyFiles() {
    std::string tree = "d top\n";
    for (int i = 0; i < 100; ++i) tree += "f top/f" + std::to_string(i) + " 1\n";
    return tree;
}

// A link that was examined shows as a folder, "link-into-locked/". When that fails its target is
// unknown, so it is listed without the slash and, if sizes are shown, with "?" and not "-".
const EntryFailureCase kEntryFailureCases[] = {
    {"link_into_locked_folder_names_only",
     std::string(kLinkTree),
     [](ScriptedEnumeration& e) { e.failExamine("top/link-into-locked", EACCES); },
     [](ListingRequest&) {},
     {"top/", "locked/", "b", "link-into-locked", "a", "x"},
     {{"/fake/top/link-into-locked", EACCES, true}}},
    {"link_into_locked_folder_with_sizes",
     std::string(kLinkTree),
     [](ScriptedEnumeration& e) { e.failExamine("top/link-into-locked", EACCES); },
     [](ListingRequest& r) { SwitchColumn(r.columns, Column::kSize, true); },
     {"top/\t-", "locked/\t-", "b\t7", "link-into-locked\t?", "a\t5", "x\t1"},
     {{"/fake/top/link-into-locked", EACCES, true}}},
    {"files_without_search_permission_in_name_order",
     std::string(kLinkTree),
     [](ScriptedEnumeration& e) {
         // Scripted as b, then a, which is also the tree's order; the expected reports are a, then
         // b, because sorting by name orders the reports along with the lines.
         e.failExamine("top/b", EACCES);
         e.failExamine("top/a", EACCES);
     },
     [](ListingRequest& r) {
         SwitchColumn(r.columns, Column::kSize, true);
         r.sort.key = SortKey::kName;
     },
     {"locked/\t-", "top/\t-", "x\t1", "a\t?", "b\t?", "link-into-locked/\t-"},
     {{"/fake/top/a", EACCES, true}, {"/fake/top/b", EACCES, true}}},
    {"excluded_entry_is_not_told",
     std::string(kLinkTree),
     [](ScriptedEnumeration& e) { e.failExamine("top/b", EACCES); },
     [](ListingRequest& r) {
         SwitchColumn(r.columns, Column::kSize, true);
         // The exclusion wins over the failure: b gets neither a line nor a report, and its
         // neighbours are listed as usual.
         r.excludePatterns.emplace_back("b", false);
     },
     {"top/\t-", "locked/\t-", "link-into-locked/\t-", "a\t5", "x\t1"},
     {}},
    {"entry_then_the_folders_read_error",
     std::string(kLinkTree),
     [](ScriptedEnumeration& e) {
         e.failExamine("top/b", EIO);
         // The read stops after b and the link, so a is lost. Both failures carry EIO, so only the
         // path and the entry mark tell the two reports apart, and b's must come first.
         e.failNextAfter("top", 2, EIO);
     },
     [](ListingRequest& r) { SwitchColumn(r.columns, Column::kSize, true); },
     {"top/\t-", "locked/\t-", "b\t?", "link-into-locked/\t-", "x\t1"},
     {{"/fake/top/b", EIO, true}, {"/fake/top", EIO}}},
    {"many_in_a_big_folder_shared_out",
     ManyFiles(),
     [](ScriptedEnumeration& e) {
         e.failExamine("top/f3", EACCES);
         e.failExamine("top/f40", EACCES);
         e.failExamine("top/f99", EACCES);
     },
     [](ListingRequest& r) {
         SwitchColumn(r.columns, Column::kSize, true);
         // No lines are wanted, not even "top/", yet the three failures must still be reported.
         r.show = kShowNothing;
     },
     {},
     {{"/fake/top/f3", EACCES, true},
      {"/fake/top/f40", EACCES, true},
      {"/fake/top/f99", EACCES, true}}},
};

class FakeEntryFailure : public ::testing::TestWithParam<EntryFailureCase> {};

TEST_P(FakeEntryFailure, NamesTheEntry) {
    const EntryFailureCase& c = GetParam();
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ScriptedEnumeration e(c.tree);
        c.script(e);
        ListingRequest request = Request();
        c.ask(request);
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(
            request, sink,
            {.enumeration = &e, .observer = &observer, .limits = WalkLimits{16, threads, threads}});
        EXPECT_EQ(sink.lines, c.expected);
        // Equality of the vectors checks the order too, so reports passed on as soon as a worker
        // meets them would fail at the higher thread counts.
        EXPECT_EQ(observer.reports, c.reports);
        ExpectBalanced(e);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeEntryFailure, ::testing::ValuesIn(kEntryFailureCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FakeWalk, WithoutScanningNoSubFolderIsOpened) {
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(kSmallTree);
        CollectingSink sink;
        ListFolder(Request(kShowFilesAndFolders, false), sink,
                   {.enumeration = &e, .limits = WalkLimits{16, threads, threads}});
        EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/"}));
        // Only the start folder, "", is read: the names a/, b/ and c/ come from that one read.
        EXPECT_EQ(e.reads(), std::vector<std::string>{""});
        ExpectBalanced(e);
    }
}

TEST(FakeWalk, ShowingNothingStillWalksTheWholeTree) {
    ScriptedEnumeration e(kSmallTree);
    CollectingSink sink;
    // A single thread, because the reads are compared in order below and workers could reach a, b
    // and c in a different one.
    ListFolder(Request(kShowNothing, true), sink, {.enumeration = &e, .limits = WalkLimits{16, 1}});
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(e.reads(), (std::vector<std::string>{"", "a", "b", "c"}));
    ExpectBalanced(e);
}

TEST(FakeWalk, SinkThrowingReleasesEverything) {
    for (const int threads : kThreadCounts) {
        // Of ten lines, 0 throws before anything is kept, 3 on "c/" among the root's entries, 6 on
        // "b1" as a new folder begins, and 9 on the last line, "c1".
        for (int at : {0, 3, 6, 9}) {
            ScriptedEnumeration e(kSmallTree);
            CollectingSink sink;
            sink.throwAt = at;
            // The sink's exception has to reach the caller of ListFolder, also when workers are
            // running, and the balance is checked after it has passed through.
            EXPECT_THROW(
                ListFolder(Request(), sink,
                           {.enumeration = &e, .limits = WalkLimits{16, threads, threads}}),
                std::runtime_error)
                << at;
            EXPECT_EQ(static_cast<int>(sink.lines.size()), at);
            ExpectBalanced(e);
        }
    }
}

TEST(FakeWalk, AFolderReachedTwiceIsEnteredOnce) {
    // "c/loop" is the root again (a link to an ancestor), "link" is "a" again.
    const std::string tree = std::string(kSmallTree) + "l c/loop .\nl link a\n";
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(tree);
        CollectingSink sink;
        RecordingObserver observer;
        ListFolder(
            Request(), sink,
            {.enumeration = &e, .observer = &observer, .limits = WalkLimits{16, threads, threads}});
        // Both links are listed, but a1 and a2 appear once and nothing follows "loop/". Entering
        // the root again through it would never end.
        EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/", "link/", "a1", "a2",
                                                        "b1", "b2", "b3", "c1", "loop/"}));
        // Meeting a folder again is no failure, so the observer hears nothing of it.
        EXPECT_TRUE(observer.reports.empty());
        ExpectBalanced(e);
    }
}

TEST(FakeWalk, EmptyFolderTextIsReportedAndListsNothing) {
    for (const int threads : kThreadCounts) {
        ScriptedEnumeration e(kSmallTree);
        ListingRequest request = Request();
        request.folder.clear();
        CollectingSink sink;
        RecordingObserver observer;
        // The failure goes to the observer alone; the returned value is still kComplete.
        EXPECT_EQ(ListFolder(request, sink,
                             {.enumeration = &e,
                              .observer = &observer,
                              .limits = WalkLimits{16, threads, threads}}),
                  WalkEnd::kComplete);
        EXPECT_TRUE(sink.lines.empty());
        EXPECT_EQ(observer.reports, (std::vector<Report>{{"", ENOENT}}));
        // A read of the start folder would show up here as one "" entry, so the list must have no
        // entries at all.
        EXPECT_TRUE(e.reads().empty()) << "nothing may be read for an empty text";
        ExpectBalanced(e);
    }
}

}  // namespace
}  // namespace tavrin
