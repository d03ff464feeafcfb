// Folders removed, renamed or replaced while the walk runs: no crash, no hang,
// nothing listed twice, and everything the change did not touch is listed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "lister/fs/EntryEnumeration.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

constexpr std::string_view kTree = R"(
d a
f a/1 1
d a/victim
f a/victim/v1 2
d a/victim/deep
f a/victim/deep/v2 3
d a/after
f a/after/x 4
d a/after/more
f a/after/more/m 5
d z
f z/q 6
f top 7
)";

const std::vector<std::string> kWhole = {"a/",
                                         "a/1|1",
                                         "a/victim/",
                                         "a/victim/v1|2",
                                         "a/victim/deep/",
                                         "a/victim/deep/v2|3",
                                         "a/after/",
                                         "a/after/x|4",
                                         "a/after/more/",
                                         "a/after/more/m|5",
                                         "z/",
                                         "z/q|6",
                                         "top|7"};
const std::vector<std::string> kVictimContent = {"a/victim/v1|2", "a/victim/deep/",
                                                 "a/victim/deep/v2|3"};

// Passes everything to the real enumeration and lets a test act at two moments:
// just before a folder's read starts (it is open by then), and after each entry.
class HookedEnumeration final : public EntryEnumeration {
  public:
    std::function<void(const FolderIdentity&)> beforeRead;
    std::function<void(const FolderIdentity&, const FolderEntry&)> afterEntry;

    int openFolder(int parent, const std::string& name, FolderIdentity& identity) override {
        const int handle = real_.openFolder(parent, name, identity);
        if (handle >= 0) identities_[handle] = identity;
        return handle;
    }
    int openParent(int child, FolderIdentity& identity) override {
        const int handle = real_.openParent(child, identity);
        if (handle >= 0) identities_[handle] = identity;
        return handle;
    }
    void closeFolder(int handle) override {
        identities_.erase(handle);
        real_.closeFolder(handle);
    }
    int start(int handle, EntryDetails details, bool hidden) override {
        reading_ = identities_[handle];
        if (beforeRead) beforeRead(reading_);
        return real_.start(handle, details, hidden);
    }
    bool next(FolderEntry& entry, int& error) override {
        const bool more = real_.next(entry, error);
        if (more && afterEntry) afterEntry(reading_, entry);
        return more;
    }
    void close() override { real_.close(); }

  private:
    PosixEnumeration real_;
    std::map<int, FolderIdentity> identities_;
    FolderIdentity reading_;
};

// Passes lines on, and acts once when the line of the entry at `fullPath` goes by.
class TriggerSink final : public LineSink {
  public:
    TriggerSink(LineSink& next, std::string fullPath, std::function<void()> action)
        : next_(next), fullPath_(std::move(fullPath)), action_(std::move(action)) {}
    void append(std::string_view line) override {
        next_.append(line);
        const auto fields = SplitFields(line);
        if (!fired_ && fields.size() > 1 && fields[1] == fullPath_) {
            fired_ = true;
            action_();
        }
    }

  private:
    LineSink& next_;
    std::string fullPath_;
    std::function<void()> action_;
    bool fired_ = false;
};

FolderIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

enum class Moment {
    kVictimListed,  // while its parent is read: the victim is waiting to be entered
    kVictimOpened,  // the victim is open, its read about to start
};

struct VanishCase {
    const char* name;
    Moment moment;
    std::function<void(test::TestTree&)> change;
    std::vector<std::string> missing;  // must not be listed
    std::vector<std::string> mayMiss;  // may be missing, depending on the read order
    std::vector<Report> reports;       // must be told (relative paths)
    std::vector<Report> mayReport;     // may be told too
};

void Replace(test::TestTree& tree, const std::function<void(const std::string&)>& make) {
    RemoveTree(tree.path("a/victim"));
    make(tree.path("a/victim"));
}

const VanishCase kCases[] = {
    {"Removed",
     Moment::kVictimListed,
     [](test::TestTree& t) { RemoveTree(t.path("a/victim")); },
     kVictimContent,
     {},
     {{"a/victim", ENOENT}},
     {}},
    {"Renamed",
     Moment::kVictimListed,
     [](test::TestTree& t) {
         std::rename(t.path("a/victim").c_str(), t.path("a/renamed").c_str());
     },
     kVictimContent,
     {},
     {{"a/victim", ENOENT}},
     {}},
    {"ReplacedByFile",
     Moment::kVictimListed,
     [](test::TestTree& t) { Replace(t, [&](const std::string&) { t.file("a/victim", 9); }); },
     kVictimContent,
     {},
     {{"a/victim", ENOTDIR}},
     {}},
    // Opening it must not wait for a writer.
    {"ReplacedByFifo",
     Moment::kVictimListed,
     [](test::TestTree& t) { Replace(t, [&](const std::string&) { t.fifo("a/victim"); }); },
     kVictimContent,
     {},
     {{"a/victim", ENOTDIR}},
     {}},
    {"ReplacedByLinkToItsParent",
     Moment::kVictimListed,
     [](test::TestTree& t) { Replace(t, [&](const std::string&) { t.link("a/victim", "."); }); },
     kVictimContent,
     {},
     {},
     {}},
    {"ReplacedByLinkToTheListedFolder",
     Moment::kVictimListed,
     [](test::TestTree& t) { Replace(t, [&](const std::string&) { t.link("a/victim", ".."); }); },
     kVictimContent,
     {},
     {},
     {}},
    {"NotYetReachedFolderRemoved",
     Moment::kVictimListed,
     [](test::TestTree& t) { RemoveTree(t.path("a/after/more")); },
     {"a/after/more/", "a/after/more/m|5"},
     {},
     {},
     {}},
    // The walk holds the parent open: what is below it is still reached, under the
    // path the walk started with.
    {"ParentRenamed",
     Moment::kVictimListed,
     [](test::TestTree& t) { std::rename(t.path("a").c_str(), t.path("moved").c_str()); },
     {},
     {},
     {},
     {}},
    // Entries of the parent not yet read when it went may or may not be listed.
    {"ParentRemoved",
     Moment::kVictimListed,
     [](test::TestTree& t) { RemoveTree(t.path("a")); },
     {"a/victim/v1|2", "a/victim/deep/", "a/victim/deep/v2|3", "a/after/x|4", "a/after/more/",
      "a/after/more/m|5"},
     {"a/1|1", "a/after/"},
     {{"a/victim", ENOENT}},
     {{"a", ENOENT}, {"a/after", ENOENT}}},
    {"RemovedAfterOpening",
     Moment::kVictimOpened,
     [](test::TestTree& t) { RemoveTree(t.path("a/victim")); },
     kVictimContent,
     {},
     {{"a/victim", ENOENT}},
     {}},
    {"EmptiedAfterOpening",
     Moment::kVictimOpened,
     [](test::TestTree& t) {
         RemoveTree(t.path("a/victim/deep"));
         RemoveTree(t.path("a/victim/v1"));
     },
     kVictimContent,
     {},
     {},
     {}},
    {"RenamedAfterOpening",
     Moment::kVictimOpened,
     [](test::TestTree& t) {
         std::rename(t.path("a/victim").c_str(), t.path("a/renamed").c_str());
     },
     {},
     {},
     {},
     {}},
};

void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class ChangedDuringWalk : public testing::TestWithParam<VanishCase> {};

TEST_P(ChangedDuringWalk, TheRestIsListedOnce) {
    const VanishCase& c = GetParam();
    test::TestTree tree(kTree);
    const FolderIdentity victim = IdentityOf(tree.path("a/victim"));
    const ListingRequest request = WalkWithPathAndSize(tree.root());

    const WalkOutcome walk =
        WalkInChild({60, false, std::nullopt}, [&](LineSink& sink, WalkObserver& observer) {
            HookedEnumeration enumeration;
            bool done = false;
            if (c.moment == Moment::kVictimOpened) {
                enumeration.beforeRead = [&](const FolderIdentity& id) {
                    if (!done && id == victim) {
                        done = true;
                        c.change(tree);
                    }
                };
            }
            TriggerSink trigger(sink, tree.path("a/victim"), [&] {
                if (c.moment == Moment::kVictimListed) c.change(tree);
            });
            ListFolder(request, trigger, {.enumeration = &enumeration, .observer = &observer});
        });
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;

    const auto line = [&](const std::string& item) { return ExpectedLine(tree.root(), item); };
    std::set<std::string> whole, missing, mayMiss;
    for (const auto& item : kWhole) whole.insert(line(item));
    for (const auto& item : c.missing) missing.insert(line(item));
    for (const auto& item : c.mayMiss) mayMiss.insert(line(item));

    std::multiset<std::string> listed(walk.lines.begin(), walk.lines.end());
    for (const std::string& l : listed) {
        EXPECT_EQ(listed.count(l), 1u) << "listed twice: " << l;
        EXPECT_TRUE(whole.count(l)) << "not in the tree: " << l;
        EXPECT_FALSE(missing.count(l)) << "listed although gone: " << l;
    }
    for (const std::string& l : whole) {
        if (!missing.count(l) && !mayMiss.count(l)) {
            EXPECT_TRUE(listed.count(l)) << "lost: " << l;
        }
    }

    const auto absolute = [&](const std::vector<Report>& relative) {
        std::vector<Report> out;
        for (const Report& r : relative) out.push_back({tree.path(r.folder), r.error});
        return out;
    };
    const std::vector<Report> required = absolute(c.reports);
    const std::vector<Report> allowed = absolute(c.mayReport);
    for (const Report& r : required) {
        EXPECT_EQ(std::count(walk.reports.begin(), walk.reports.end(), r), 1)
            << "told " << r.folder << " (" << r.error << ") not once";
    }
    for (const Report& r : walk.reports) {
        const bool expected = std::count(required.begin(), required.end(), r) ||
                              std::count(allowed.begin(), allowed.end(), r);
        EXPECT_TRUE(expected) << "unexpected report: " << r.folder << " (" << r.error << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, ChangedDuringWalk, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries that vanish between the read of their folder and their examination are
// left out quietly; the first one, examined before the others went, stays.
TEST(ChangedDuringWalk, EntriesRemovedBetweenReadAndExamination) {
    test::TestTree tree("d many\nf other 3\n");
    for (int i = 0; i < 100; ++i) tree.file("many/f" + std::to_string(i), i);
    const FolderIdentity many = IdentityOf(tree.path("many"));
    const ListingRequest request = WalkWithPathAndSize(tree.root());

    std::string first;
    const WalkOutcome walk =
        WalkInChild({60, false, std::nullopt}, [&](LineSink& sink, WalkObserver& observer) {
            HookedEnumeration enumeration;
            enumeration.afterEntry = [&](const FolderIdentity& id, const FolderEntry& entry) {
                if (id == many && first.empty()) {
                    first = entry.name;
                    for (int i = 0; i < 100; ++i) {
                        const std::string name = "many/f" + std::to_string(i);
                        if (name != "many/" + first) unlink(tree.path(name).c_str());
                    }
                }
            };
            ListFolder(request, sink, {.enumeration = &enumeration, .observer = &observer});
        });
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    EXPECT_EQ(walk.reports, std::vector<Report>{});
    ASSERT_EQ(walk.lines.size(), 3u);
    std::vector<std::string> names;
    for (const auto& l : walk.lines) names.emplace_back(SplitFields(l)[0]);
    EXPECT_NE(std::find(names.begin(), names.end(), "many/"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "other"), names.end());
    // The one left is whichever the read gave first; its size tells it is examined.
    const std::string& survivor = walk.lines.back();
    const auto fields = SplitFields(survivor);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1], tree.path("many/" + std::string(fields[0])));
    EXPECT_EQ(fields[2], std::string(fields[0]).substr(1));
}

}  // namespace
}  // namespace tavrin::faults
