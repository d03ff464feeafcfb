// The lines of a folder read ahead reach the sink chunk by chunk, as they are made:
// while one entry of a big folder cannot be examined yet (the scripted enumeration
// holds that examination), the lines of the chunks before it are already given.
// Driven by holding one examination, not by timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"

namespace tavrin {
namespace {

using test::ScriptedEnumeration;

// "top" holding `entries` files f0, f1, ... (of size i), the start folder's only entry.
std::string OneBigFolder(int entries) {
    std::string tree = "d top\n";
    for (int i = 0; i < entries; ++i) {
        tree += "f top/f" + std::to_string(i) + " " + std::to_string(i) + "\n";
    }
    return tree;
}

// At the folder's first line, waits until the examination of the held entry has
// begun (so that entry's chunk is not done); at the last line before that chunk,
// notes whether it is still held and lets it go.
class WatchingSink final : public LineSink {
  public:
    WatchingSink(ScriptedEnumeration& e, std::string first, std::string lastBefore)
        : e_(e), first_(std::move(first)), lastBefore_(std::move(lastBefore)) {}

    void append(std::string_view line) override {
        lines.emplace_back(line);
        if (line == first_) heldAtFirstLine = e_.waitUntilExamineHeld();
        if (line == lastBefore_) {
            reachedBeforeRelease = heldAtFirstLine;
            e_.releaseExamine();
        }
    }

    std::vector<std::string> lines;
    bool heldAtFirstLine = false;
    bool reachedBeforeRelease = false;

  private:
    ScriptedEnumeration& e_;
    const std::string first_;
    const std::string lastBefore_;
};

TEST(ChunkByChunk, LinesBeforeAHeldExaminationReachTheSink) {
    const std::string tree = OneBigFolder(200);
    ListingRequest request;
    request.folder = std::string(ScriptedEnumeration::kRoot);
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns = ColumnsOf({.size = true});
    ScriptedEnumeration whole(tree);
    test::CollectingSink reference;
    ListFolder(request, reference, {.enumeration = &whole, .limits = WalkLimits{16, 1}});
    ASSERT_EQ(reference.lines.size(), 201u);

    // f150 is in the fifth chunk of 32; f127 ends the fourth.
    static_assert(kExamineChunk == 32);
    for (const int threads : {2, 8, 16}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ScriptedEnumeration e(tree);
        e.holdExamineOf("top/f150");
        WatchingSink sink(e, "f0\t0", "f127\t127");
        ListFolder(request, sink, {.enumeration = &e, .limits = WalkLimits{16, threads, threads}});
        EXPECT_TRUE(sink.heldAtFirstLine) << "the first line waited for the held entry's chunk";
        EXPECT_TRUE(sink.reachedBeforeRelease);
        EXPECT_EQ(sink.lines, reference.lines);
        EXPECT_EQ(e.misuses(), std::vector<std::string>{});
        EXPECT_EQ(e.openHandles(), 0);
    }
}

}  // namespace
}  // namespace tavrin
