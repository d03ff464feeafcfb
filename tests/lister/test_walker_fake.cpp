// The walker driven by a scripted enumeration: failures, handle discipline and
// the way back up, without depending on what a real file system allows.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "lister/ListFolder.h"

namespace tavrin {
namespace {

// A folder of the scripted tree.
struct Node {
    std::vector<std::pair<std::string, bool>> entries;  // name, is folder
    int openError = 0;                                 // openFolder fails with it
    int startError = 0;                                // start fails with it
    int failAfter = -1;                                // next fails after this many entries
    int failError = EIO;
    std::uint64_t inode = 0;
    std::string parent;  // what ".." leads to (a link's target has another parent)
};

class ScriptedEnumeration final : public EntryEnumeration {
public:
    std::map<std::string, Node> nodes;  // by path, root is "/r"

    // Book-keeping that the tests check.
    int opened = 0, maxOpen = 0, starts = 0, closes = 0, parentOpens = 0;
    std::vector<std::string> entered;  // every folder read, in order

    void add(const std::string& path, std::vector<std::pair<std::string, bool>> entries) {
        Node& n = nodes[path];
        n.entries = std::move(entries);
        n.inode = nodes.size() + 100;
        if (n.parent.empty()) n.parent = path.substr(0, path.rfind('/'));
    }

    int openFolder(int parent, const std::string& name, FolderIdentity& id) override {
        const std::string path = parent == kCurrentFolder ? name : handles_.at(parent) + "/" + name;
        return openPath(path, id);
    }

    int openParent(int child, FolderIdentity& id) override {
        ++parentOpens;
        return openPath(nodes.at(handles_.at(child)).parent, id);
    }

    void closeFolder(int handle) override {
        EXPECT_EQ(handles_.erase(handle), 1u) << "closed a handle that is not open";
        --opened;
    }

    int start(int handle, EntryDetails, bool) override {
        EXPECT_FALSE(reading_) << "a second read started before close";
        reading_ = true;
        ++starts;
        current_ = &nodes.at(handles_.at(handle));
        entered.push_back(handles_.at(handle));
        index_ = 0;
        return current_->startError;
    }

    bool next(FolderEntry& entry, int& error) override {
        error = 0;
        EXPECT_TRUE(reading_);
        if (current_->startError != 0) return false;
        if (current_->failAfter >= 0 && index_ >= static_cast<std::size_t>(current_->failAfter)) {
            error = current_->failError;
            return false;
        }
        if (index_ >= current_->entries.size()) return false;
        const auto& [name, folder] = current_->entries[index_++];
        entry.name = name;
        entry.attributes = folder ? kFolderAttribute : 0;
        entry.size = static_cast<std::int64_t>(name.size());
        return true;
    }

    void close() override {
        EXPECT_TRUE(reading_) << "close without start";
        reading_ = false;
        ++closes;
    }

    bool reading() const { return reading_; }
    int openHandles() const { return static_cast<int>(handles_.size()); }

private:
    int openPath(const std::string& path, FolderIdentity& id) {
        auto it = nodes.find(path);
        if (it == nodes.end()) return -ENOENT;
        if (it->second.openError != 0) return -it->second.openError;
        id = {1, it->second.inode};
        const int handle = nextHandle_++;
        handles_[handle] = path;
        ++opened;
        maxOpen = std::max(maxOpen, opened);
        return handle;
    }

    std::map<int, std::string> handles_;
    int nextHandle_ = 3;
    bool reading_ = false;
    Node* current_ = nullptr;
    std::size_t index_ = 0;
};

struct VectorSink final : LineSink {
    void append(std::string_view line) override {
        if (throwAt >= 0 && static_cast<int>(lines.size()) == throwAt) throw std::runtime_error("sink full");
        lines.emplace_back(line);
    }
    std::vector<std::string> lines;
    int throwAt = -1;
};

struct Problems final : WalkObserver {
    void cannotRead(std::string_view folder, int error) override {
        seen.emplace_back(std::string(folder), error);
    }
    std::vector<std::pair<std::string, int>> seen;
};

ListingRequest Request(ShowMode mode = kShowFilesAndFolders, bool scan = true) {
    ListingRequest r;
    r.folder = "/r";
    r.show = mode;
    r.scanSubFolders = scan;
    return r;
}

ScriptedEnumeration SmallTree() {
    ScriptedEnumeration e;
    e.add("/r", {{"a", true}, {"f1", false}, {"b", true}, {"c", true}});
    e.add("/r/a", {{"a1", false}, {"a2", false}});
    e.add("/r/b", {{"b1", false}, {"b2", false}, {"b3", false}});
    e.add("/r/c", {{"c1", false}});
    return e;
}

void ExpectBalanced(const ScriptedEnumeration& e) {
    EXPECT_EQ(e.openHandles(), 0) << "handles left open";
    EXPECT_EQ(e.starts, e.closes) << "every start needs exactly one close";
    EXPECT_FALSE(e.reading());
}

TEST(FakeWalk, OrderIsEntriesThenSubFoldersDepthFirst) {
    ScriptedEnumeration e = SmallTree();
    VectorSink sink;
    ListFolder(Request(), sink, e);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/", "a1", "a2", "b1", "b2",
                                                    "b3", "c1"}));
    ExpectBalanced(e);
}

struct FailureCase {
    const char* label;
    std::string folder;
    int Node::*field;
    int value;
    std::vector<std::string> expected;
    int reportedError;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class FakeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FakeFailure, LosesOnlyThatFolder) {
    const FailureCase& c = GetParam();
    ScriptedEnumeration e = SmallTree();
    e.nodes[c.folder].*(c.field) = c.value;
    VectorSink sink;
    Problems problems;
    ListFolder(Request(), sink, e, &problems);
    EXPECT_EQ(sink.lines, c.expected);
    ASSERT_EQ(problems.seen.size(), 1u);
    EXPECT_EQ(problems.seen[0].first, c.folder);
    EXPECT_EQ(problems.seen[0].second, c.reportedError);
    ExpectBalanced(e);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeFailure,
    ::testing::Values(
        FailureCase{"open_denied", "/r/b", &Node::openError, EACCES,
                    {"a/", "f1", "b/", "c/", "a1", "a2", "c1"}, EACCES},
        FailureCase{"start_fails", "/r/a", &Node::startError, EACCES,
                    {"a/", "f1", "b/", "c/", "b1", "b2", "b3", "c1"}, EACCES},
        FailureCase{"read_fails_midway_keeps_what_was_read", "/r/b", &Node::failAfter, 2,
                    {"a/", "f1", "b/", "c/", "a1", "a2", "b1", "b2", "c1"}, EIO},
        FailureCase{"vanished_before_open", "/r/c", &Node::openError, ENOENT,
                    {"a/", "f1", "b/", "c/", "a1", "a2", "b1", "b2", "b3"}, ENOENT},
        FailureCase{"start_folder_unreadable", "/r", &Node::startError, EACCES, {}, EACCES}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FakeWalk, WithoutScanningNoSubFolderIsOpened) {
    ScriptedEnumeration e = SmallTree();
    VectorSink sink;
    ListFolder(Request(kShowFilesAndFolders, false), sink, e);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/"}));
    EXPECT_EQ(e.entered, std::vector<std::string>{"/r"});
    ExpectBalanced(e);
}

TEST(FakeWalk, ShowingNothingStillWalksTheWholeTree) {
    ScriptedEnumeration e = SmallTree();
    VectorSink sink;
    ListFolder(Request(kShowNothing, true), sink, e);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(e.entered, (std::vector<std::string>{"/r", "/r/a", "/r/b", "/r/c"}));
    ExpectBalanced(e);
}

TEST(FakeWalk, SinkThrowingReleasesEverything) {
    for (int at : {0, 3, 6, 9}) {
        ScriptedEnumeration e = SmallTree();
        VectorSink sink;
        sink.throwAt = at;
        EXPECT_THROW(ListFolder(Request(), sink, e), std::runtime_error) << at;
        EXPECT_EQ(static_cast<int>(sink.lines.size()), at);
        ExpectBalanced(e);
    }
}

TEST(FakeWalk, AFolderReachedTwiceIsEnteredOnce) {
    ScriptedEnumeration e = SmallTree();
    // "/r/c/loop" is the root again (a link to an ancestor), "/r/link" is "/r/a" again.
    e.nodes["/r/c"].entries.push_back({"loop", true});
    e.nodes["/r"].entries.push_back({"link", true});
    e.add("/r/c/loop", {});
    e.nodes["/r/c/loop"].inode = e.nodes["/r"].inode;
    e.add("/r/link", {{"never", false}});
    e.nodes["/r/link"].inode = e.nodes["/r/a"].inode;
    VectorSink sink;
    Problems problems;
    ListFolder(Request(), sink, e, &problems);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a/", "f1", "b/", "c/", "link/", "a1", "a2",
                                                    "b1", "b2", "b3", "c1", "loop/"}));
    EXPECT_TRUE(problems.seen.empty());
    ExpectBalanced(e);
}

// A chain `depth` deep where each level also holds a file and a side folder
// listed after the chain's next folder, so the walk needs each level again.
ScriptedEnumeration Comb(int depth, bool parentsLie) {
    ScriptedEnumeration e;
    std::string path = "/r";
    for (int i = 0; i < depth; ++i) {
        e.add(path, {{"d", true}, {"f" + std::to_string(i), false}, {"side", true}});
        e.add(path + "/side", {{"s" + std::to_string(i), false}});
        path += "/d";
    }
    e.add(path, {{"bottom", false}});
    if (parentsLie) {
        // As for folders reached through links: ".." is somewhere else.
        for (auto& [p, node] : e.nodes) node.parent = "/elsewhere";
        e.add("/elsewhere", {});
    }
    return e;
}

class FakeHandleCap : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(FakeHandleCap, SameLinesWithinTheCap) {
    const auto [cap, parentsLie] = GetParam();
    ScriptedEnumeration reference = Comb(40, false);
    VectorSink expected;
    ListFolder(Request(), expected, reference, nullptr, WalkLimits{1000});

    ScriptedEnumeration e = Comb(40, parentsLie);
    VectorSink sink;
    Problems problems;
    ListFolder(Request(), sink, e, &problems, WalkLimits{cap});
    EXPECT_EQ(sink.lines, expected.lines);
    EXPECT_EQ(sink.lines.size(), 40u * 4u + 1u);
    EXPECT_LE(e.maxOpen, cap + 1) << "one extra only while checking the way back up";
    EXPECT_TRUE(problems.seen.empty());
    ExpectBalanced(e);
}

INSTANTIATE_TEST_SUITE_P(Caps, FakeHandleCap,
                         ::testing::Combine(::testing::Values(2, 3, 8), ::testing::Bool()));

TEST(FakeWalk, WayBackGoneIsReportedAndTheRestListed) {
    ScriptedEnumeration e = Comb(6, true);
    // After the walk gave up the handle of /r/d/d, its way back vanishes.
    struct Vanisher final : LineSink {
        ScriptedEnumeration* e;
        std::vector<std::string> lines;
        void append(std::string_view line) override {
            lines.emplace_back(line);
            if (line == "bottom") e->nodes["/r/d/d"].openError = ENOENT;
        }
    } sink;
    sink.e = &e;
    Problems problems;
    ListFolder(Request(), sink, e, &problems, WalkLimits{2});
    ASSERT_FALSE(problems.seen.empty());
    EXPECT_EQ(problems.seen[0].second, ENOENT);
    // Levels above the lost one still list their side folders.
    std::size_t sides = 0;
    for (const auto& line : sink.lines) sides += line.starts_with("s");
    EXPECT_GE(sides, 2u);
    ExpectBalanced(e);
}

}  // namespace
}  // namespace tavrin
