// The read-ahead service on its own, with this test in the walker's place: each way a
// folder is handed back (read, read by the taker, mid-read when taken, not to enter,
// dropped with what lies below it, stopped) is driven by parking a worker mid-read
// in the scripted enumeration, not by timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "lister/ahead/ReadAhead.h"
#include "lister/walk/WalkRules.h"
#include "lister/walk/WalkedFolders.h"
#include "tests/support/ScriptedEnumeration.h"

namespace tavrin::detail {
namespace {

using test::ScriptedEnumeration;
using Outcome = TakenFolder::Outcome;

constexpr std::string_view kTree = R"(
d A
f A/a1
f A/a2
d B
f B/b1
d P
d P/X
f P/X/x1
f P/X/x2
d P/Y
f P/Y/y1
d C
f C/c1
l L C
)";

std::vector<std::string> LinesOf(const TakenFolder& folder) {
    std::vector<std::string> lines;
    for (const FolderChunk& chunk : folder.chunks) {
        for (std::size_t at = 0; at < chunk.lines.bytes();)
            lines.emplace_back(chunk.lines.next(at));
    }
    return lines;
}

std::vector<std::string> NamesOf(const TakenFolder& folder) {
    std::vector<std::string> names;
    for (const AheadSubFolder& sub : folder.subFolders) names.push_back(sub.name);
    return names;
}

class ReadAheadHandOver : public ::testing::Test {
  protected:
    ReadAheadHandOver() : fake_(kTree) {}

    // One worker, working from the start; folders are listed with both kinds shown.
    void Start() {
        ListingRequest request;
        request.folder = std::string(ScriptedEnumeration::kRoot);
        request.show = kShowFilesAndFolders;
        request.scanSubFolders = true;
        FolderIdentity root;
        const int handle = fake_.openFolder(EntryEnumeration::kCurrentFolder, request.folder, root);
        ASSERT_GE(handle, 0);
        fake_.closeFolder(handle);
        walked_.tryMarkWalked(root);
        ReadAheadSettings settings;
        settings.threads = 1;
        settings.runningAtFirst = 1;
        rules_ = std::make_unique<WalkRules>(request, root);
        readAhead_ =
            std::make_unique<ReadAhead>(settings, *rules_, walked_, fake_, stop_.get_token());
        ASSERT_TRUE(readAhead_->active());
    }

    // Hands the root's sub-folders `names` over, as the walker does for a folder it
    // read itself.
    std::vector<AheadTicket> HandOver(const std::vector<std::string>& names) {
        return readAhead_->queueChildren(std::string(ScriptedEnumeration::kRoot), WalkPosition{}, 1,
                                         names);
    }

    FolderIdentity IdentityOf(const std::string& path) {
        FolderIdentity id;
        const int handle =
            fake_.openFolder(EntryEnumeration::kCurrentFolder,
                             std::string(ScriptedEnumeration::kRoot) + "/" + path, id);
        EXPECT_GE(handle, 0);
        fake_.closeFolder(handle);
        return id;
    }

    // Ends the workers; then every handle is closed and nothing was misused.
    void ExpectEndsBalanced() {
        readAhead_.reset();
        EXPECT_EQ(fake_.openHandles(), 0);
        EXPECT_EQ(fake_.misuses(), std::vector<std::string>{});
        EXPECT_FALSE(fake_.reading());
    }

    ScriptedEnumeration fake_;
    LockedWalkedFolders walked_;
    std::stop_source stop_;
    std::unique_ptr<WalkRules> rules_;
    std::unique_ptr<ReadAhead> readAhead_;
};

TEST_F(ReadAheadHandOver, FolderMidReadWhenTakenIsWaitedForWhileTheTakerReadsAnother) {
    // The worker stops inside A; the taker, finding A mid-read, reads the queued B
    // itself (which resumes the worker) and then gets A whole.
    fake_.parkWorkerIn("A", 1, "B");
    Start();
    std::vector<AheadTicket> tickets = HandOver({"A", "B"});
    ASSERT_TRUE(tickets[0] && tickets[1]);
    ASSERT_TRUE(fake_.waitUntilParked());

    TakenFolder a = readAhead_->take(std::move(tickets[0]), fake_);
    EXPECT_EQ(fake_.ownOpens(), (std::vector<std::string>{"", "B"}))
        << "the taker read B while A was being read";
    EXPECT_EQ(a.outcome, Outcome::kRead);
    EXPECT_EQ(LinesOf(a), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(a.identity, IdentityOf("A"));
    readAhead_->release(a);

    TakenFolder b = readAhead_->take(std::move(tickets[1]), fake_);
    EXPECT_EQ(b.outcome, Outcome::kRead);
    EXPECT_EQ(LinesOf(b), std::vector<std::string>{"b1"});
    readAhead_->release(b);
    ExpectEndsBalanced();
}

TEST_F(ReadAheadHandOver, QueuedFolderIsReadByTheTaker) {
    fake_.parkWorkerIn("A", 1);
    Start();
    std::vector<AheadTicket> tickets = HandOver({"A", "B"});
    ASSERT_TRUE(fake_.waitUntilParked());

    TakenFolder b = readAhead_->take(std::move(tickets[1]), fake_);
    EXPECT_EQ(b.outcome, Outcome::kRead);
    EXPECT_EQ(LinesOf(b), std::vector<std::string>{"b1"});
    EXPECT_EQ(fake_.ownOpens(), (std::vector<std::string>{"", "B"})) << "B not read by the taker";
    readAhead_->release(b);

    fake_.resumeParked();
    TakenFolder a = readAhead_->take(std::move(tickets[0]), fake_);
    EXPECT_EQ(a.outcome, Outcome::kRead);
    EXPECT_EQ(LinesOf(a), (std::vector<std::string>{"a1", "a2"}));
    readAhead_->release(a);
    ExpectEndsBalanced();
}

TEST_F(ReadAheadHandOver, FolderReadGivesItsSubFoldersHandedOverAlready) {
    // P is read by the worker, which queues X and Y at once and stops inside X.
    fake_.parkWorkerIn("P/X", 1);
    Start();
    std::vector<AheadTicket> tickets = HandOver({"P"});
    ASSERT_TRUE(fake_.waitUntilParked());

    TakenFolder p = readAhead_->take(std::move(tickets[0]), fake_);
    EXPECT_EQ(p.outcome, Outcome::kRead);
    EXPECT_EQ(LinesOf(p), (std::vector<std::string>{"X/", "Y/"}));
    ASSERT_EQ(NamesOf(p), (std::vector<std::string>{"X", "Y"}));
    EXPECT_TRUE(p.subFolders[0].ahead && p.subFolders[1].ahead);
    readAhead_->release(p);

    fake_.resumeParked();
    TakenFolder x = readAhead_->take(std::move(p.subFolders[0].ahead), fake_);
    EXPECT_EQ(LinesOf(x), (std::vector<std::string>{"x1", "x2"}));
    readAhead_->release(x);
    TakenFolder y = readAhead_->take(std::move(p.subFolders[1].ahead), fake_);
    EXPECT_EQ(LinesOf(y), std::vector<std::string>{"y1"});
    readAhead_->release(y);
    ExpectEndsBalanced();
}

TEST_F(ReadAheadHandOver, DroppedFolderTakesWhatLiesBelowItAlong) {
    // P is read, X is mid-read and Y queued when the taker drops P (walked already
    // through another way, say): X's read is thrown away and Y is never read.
    fake_.parkWorkerIn("P/X", 1);
    Start();
    std::vector<AheadTicket> tickets = HandOver({"P"});
    ASSERT_TRUE(fake_.waitUntilParked());

    TakenFolder p = readAhead_->take(std::move(tickets[0]), fake_);
    ASSERT_EQ(p.outcome, Outcome::kRead);
    readAhead_->drop(p);
    fake_.resumeParked();
    // B comes after all of P in walking order: once the worker is in B, it has
    // passed over whatever of P was still queued.
    fake_.parkWorkerIn("B", 0);
    std::vector<AheadTicket> after = readAhead_->queueChildren(
        std::string(ScriptedEnumeration::kRoot), WalkPosition{}, 1, {"B"}, 1);
    ASSERT_TRUE(fake_.waitUntilParked());
    fake_.resumeParked();
    ExpectEndsBalanced();
    const std::vector<std::string> reads = fake_.reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "P/X"), 1);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "P/Y"), 0) << "a cancelled folder was read";
}

TEST_F(ReadAheadHandOver, FolderWalkedAlreadyIsNotToEnter) {
    // L leads to C, which the walk has entered: whoever opens L reads nothing of it.
    Start();
    walked_.tryMarkWalked(IdentityOf("C"));
    std::vector<AheadTicket> tickets = HandOver({"L"});
    TakenFolder l = readAhead_->take(std::move(tickets[0]), fake_);
    EXPECT_EQ(l.outcome, Outcome::kNotToEnter);
    EXPECT_EQ(l.identity, IdentityOf("C"));
    EXPECT_TRUE(l.chunks.empty());
    const std::vector<std::string> reads = fake_.reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "C"), 0);
    ExpectEndsBalanced();
}

TEST_F(ReadAheadHandOver, StopLeavesEveryFolderToTheTaker) {
    // A mid-read and B queued when the stop comes: both are given back unread.
    fake_.parkWorkerIn("A", 1);
    Start();
    std::vector<AheadTicket> tickets = HandOver({"A", "B"});
    ASSERT_TRUE(fake_.waitUntilParked());
    stop_.request_stop();

    EXPECT_EQ(readAhead_->take(std::move(tickets[0]), fake_).outcome, Outcome::kLeft);
    const TakenFolder b = readAhead_->take(std::move(tickets[1]), fake_);
    EXPECT_EQ(b.outcome, Outcome::kLeft);
    EXPECT_FALSE(b.via);
    fake_.resumeParked();
    ExpectEndsBalanced();
    const std::vector<std::string> reads = fake_.reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "B"), 0);
}

}  // namespace
}  // namespace tavrin::detail
