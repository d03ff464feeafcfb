// The hold store keeps records in order, in memory up to its bound and in its file
// beyond it, and the late lines between a walk and its sink give complete lines in
// walking order (a sink of complete lines) or waiting lines and their completions
// (a live sink).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lister/format/RecordFormat.h"
#include "lister/hold/HoldStore.h"
#include "lister/walk/LateLines.h"

namespace tavrin {
namespace {

// Pushes and pops in a random mix against a deque, under bounds from none to all.
TEST(HoldStore, RecordsComeBackInOrderThroughMemoryAndFile) {
    for (const std::size_t bound :
         {std::size_t{1}, std::size_t{100}, std::size_t{5000}, std::size_t{1} << 30}) {
        HoldStore store(bound);
        std::deque<std::string> wanted;
        std::mt19937 random(static_cast<unsigned>(bound));
        for (int step = 0; step < 5000; ++step) {
            if (random() % 3 != 0 || wanted.empty()) {
                std::string record(random() % 300, static_cast<char>('a' + step % 26));
                if (!record.empty()) record[0] = '\0';  // any byte
                store.push(record);
                wanted.push_back(record);
            } else {
                ASSERT_EQ(store.front(), wanted.front()) << "bound " << bound << " step " << step;
                store.pop();
                wanted.pop_front();
            }
            ASSERT_EQ(store.size(), wanted.size());
        }
        while (!wanted.empty()) {
            ASSERT_EQ(store.front(), wanted.front());
            store.pop();
            wanted.pop_front();
        }
        EXPECT_TRUE(store.empty());
        EXPECT_EQ(store.spilled(), bound < (std::size_t{1} << 30)) << bound;
    }
}

// Records longer than the blocks the file is written and read in, among short ones.
TEST(HoldStore, LongRecordsThroughTheFile) {
    HoldStore store(1);
    const std::vector<std::string> records{std::string(3u << 20, 'x'), "short",
                                           std::string((1u << 20) - 3, 'y'), "", "end"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& record : records) store.push(record);
        for (const std::string& record : records) {
            ASSERT_EQ(store.front(), record) << round;
            store.pop();
        }
    }
    EXPECT_TRUE(store.empty());
    EXPECT_TRUE(store.spilled());
}

// A temporary folder that cannot be written: the record is refused with a message,
// the records held before stay.
TEST(HoldStore, FileThatCannotBeMadeIsToldAndLosesNothing) {
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    setenv("TMPDIR", "/proc/no-such-folder", 1);
    HoldStore store(10);
    store.push("first");
    EXPECT_THROW(store.push("too much for memory"), std::runtime_error);
    if (before != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.front(), "first");
}

// The lines a sink got: append()s, waiting lines and their completions.
class Sink final : public LineSink {
  public:
    explicit Sink(bool live) : live_(live) {}
    void append(std::string_view line) override { lines.emplace_back(line); }
    bool takesWaitingLines() const override { return live_; }
    void appendWaiting(std::uint64_t number, std::string_view line) override {
        EXPECT_EQ(number, lines.size());
        lines.emplace_back(line);
        waiting.push_back(number);
    }
    void complete(std::uint64_t number, std::string_view line) override {
        EXPECT_EQ(completed.count(number), 0u) << "completed twice";
        completed[number] = line;
        lines.at(number) = line;
    }
    std::vector<std::string> lines;
    std::vector<std::uint64_t> waiting;
    std::map<std::uint64_t, std::string> completed;

  private:
    bool live_;
};

// Lines a, W1 (waiting), b, W2 (waiting), c; W2 completes first, then W1; a third
// waiting line is never completed and ends unknown.
TEST(LateLines, CompleteLinesInOrderOrWaitingLinesAndTheirCompletions) {
    ListingRequest request;
    request.columns = {Column::kName, Column::kItems};
    const auto format = RecordFormatFor(request);
    const std::string pending = "w\t" + std::string(kPendingText);
    const LateSlot slot{2, static_cast<std::uint32_t>(kPendingText.size()), Column::kItems};
    for (const bool live : {false, true}) {
        for (const std::size_t bound : {std::size_t{1}, std::size_t{0}}) {
            Sink sink(live);
            detail::LateLines late(sink, *format, bound);
            late.append("a");
            const std::uint64_t w1 = late.appendWaiting(pending, {&slot, 1});
            late.append("b");
            const std::uint64_t w2 = late.appendWaiting(pending, {&slot, 1});
            late.append("c");
            EXPECT_EQ(sink.lines.size(), live ? 5u : 1u) << "held from the first waiting line";
            const LateValue seven{7, true}, unknown{0, false};
            late.complete(w2, {&seven, 1});
            EXPECT_EQ(sink.lines.size(), live ? 5u : 1u) << "still held behind W1";
            late.complete(w1, {&unknown, 1});
            late.complete(w1, {&seven, 1});  // once only
            EXPECT_EQ(sink.lines.size(), 5u);
            const std::uint64_t w3 = late.appendWaiting(pending, {&slot, 1});
            late.append("d");
            late.finish();
            EXPECT_EQ(sink.lines,
                      (std::vector<std::string>{"a", "w\t?", "b", "w\t7", "c", "w\t?", "d"}));
            if (live) {
                EXPECT_EQ(sink.waiting, (std::vector<std::uint64_t>{w1, w2, w3}));
                EXPECT_EQ(sink.completed.size(), 3u);
            }
            if (!live && bound == 1) {
                EXPECT_TRUE(late.spilled());
            }
        }
    }
}

}  // namespace
}  // namespace tavrin
