// Examining entries after a names-only read gives what a read with details gives,
// entry by entry: the parallel walk examines entries that way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

struct Read {
    std::vector<FolderEntry> entries;
    std::vector<int> entryErrors;  // per entry: 0, or why it could not be examined
    int error = 0;
};

// Every detail a read gives, one statx for all of them.
constexpr EntryDetails kEveryDetail = kExaminedDetails | EntryDetails::kTarget;

// Reads `folder` with `details`, or names only and then examine() each entry.
Read ReadFolder(const std::string& folder, EntryDetails details, bool examineAfter) {
    PosixEnumeration enumeration;
    FolderIdentity id;
    const int handle = enumeration.openFolder(EntryEnumeration::kCurrentFolder, folder, id);
    Read read;
    if (handle < 0) {
        read.error = -handle;
        return read;
    }
    read.error = enumeration.start(handle, examineAfter ? EntryDetails::kKindOnly : details, true);
    FolderEntry entry;
    for (int error = 0; read.error == 0;) {
        if (!enumeration.next(entry, error)) {
            read.error = error;
            break;
        }
        read.entries.push_back(entry);
        read.entryErrors.push_back(error);
    }
    enumeration.close();
    if (examineAfter) {
        std::vector<FolderEntry> kept;
        std::vector<int> errors;
        for (FolderEntry& e : read.entries) {
            const int result = enumeration.examine(handle, e, details);
            if (result == EntryEnumeration::kEntryGone) continue;
            kept.push_back(e);
            errors.push_back(result);
        }
        read.entries = kept;
        read.entryErrors = errors;
    }
    enumeration.closeFolder(handle);
    return read;
}

// Returns a description of the first difference, or "" when the reads agree.
std::string Compare(const Read& a, const Read& b) {
    if (a.error != b.error)
        return "errors " + std::to_string(a.error) + " vs " + std::to_string(b.error);
    if (a.entries.size() != b.entries.size()) return "entry counts differ";
    if (a.entryErrors != b.entryErrors) return "entry errors differ";
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const FolderEntry& x = a.entries[i];
        const FolderEntry& y = b.entries[i];
        if (x.name != y.name || x.attributes != y.attributes || x.size != y.size ||
            !(x.modified == y.modified) || !(x.accessed == y.accessed) ||
            !(x.created == y.created) || x.mode != y.mode || x.owner != y.owner ||
            x.group != y.group || x.missing != y.missing || x.link != y.link ||
            x.target != y.target) {
            return "entry " + x.name + " differs";
        }
    }
    return "";
}

constexpr char kTree[] = R"(
d sub 1300000000
f sub/inside 5
f plain 1234 1400000000
f empty 0 1
f .hidden 9 1500000000
d folder 1600000000
l to_file plain
l to_folder folder
l dangling nowhere/at/all
l loop loop
l through_file plain/x
p fifo
)";

TEST(Examine, SameAsAReadWithDetails) {
    test::ScopedTimeZone tz("Australia/Adelaide");
    test::TestTree tree(kTree);
    for (const EntryDetails details :
         {EntryDetails::kSize, EntryDetails::kSizeAndTime, kEveryDetail,
          EntryDetails::kMode | EntryDetails::kOwner, EntryDetails::kTarget}) {
        const Read whole = ReadFolder(tree.root(), details, false);
        ASSERT_EQ(whole.entries.size(), 11u);
        EXPECT_EQ(Compare(whole, ReadFolder(tree.root(), details, true)), "");
    }
}

// A read of kinds only examines links to learn what they lead to: those entries, and
// only those, come with the details a read with every detail gives, so that the
// parallel walk need not examine them again.
TEST(Examine, KindsOnlyReadKeepsTheDetailsOfWhatItExamined) {
    test::ScopedTimeZone tz("Australia/Adelaide");
    test::TestTree tree(kTree);
    const Read kinds = ReadFolder(tree.root(), EntryDetails::kKindOnly, false);
    const Read whole = ReadFolder(tree.root(), EntryDetails::kSizeAndTime, false);
    ASSERT_EQ(kinds.entries.size(), whole.entries.size());
    std::set<std::string> examined;
    for (std::size_t i = 0; i < kinds.entries.size(); ++i) {
        const FolderEntry& entry = kinds.entries[i];
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(entry.name, whole.entries[i].name);
        EXPECT_EQ(kinds.entryErrors[i], whole.entryErrors[i]);
        EXPECT_EQ(entry.attributes, whole.entries[i].attributes);
        if (!entry.examined) continue;
        examined.insert(entry.name);
        EXPECT_EQ(entry.size, whole.entries[i].size);
        EXPECT_TRUE(entry.modified == whole.entries[i].modified);
        EXPECT_EQ(entry.mode, whole.entries[i].mode);
    }
    EXPECT_EQ(examined,
              (std::set<std::string>{"to_file", "to_folder", "dangling", "loop", "through_file"}));
    // A read that examines every entry marks none: nothing is left to examine.
    for (const FolderEntry& entry : whole.entries) EXPECT_FALSE(entry.examined) << entry.name;
}

TEST(Examine, FillsSizeAndTimeFollowingLinks) {
    test::ScopedTimeZone tz("UTC");
    test::TestTree tree(kTree);
    PosixEnumeration enumeration;
    FolderIdentity id;
    const int handle = enumeration.openFolder(EntryEnumeration::kCurrentFolder, tree.root(), id);
    ASSERT_GE(handle, 0);
    struct Case {
        const char* name;
        bool folder;
        int result;
        std::int64_t size;
    } cases[] = {
        {"plain", false, 0, 1234},
        {"to_file", false, 0, 1234},
        {"dangling", false, 0, 14},  // the link's own size: its target's length
        {"loop", false, 0, 4},
        {"to_folder", true, 0, -1},  // a folder's size is not checked
        {"folder", false, 0, -1},    // the kind the read gave stays
        {"gone_meanwhile", false, EntryEnumeration::kEntryGone, -1},
    };
    for (const Case& c : cases) {
        FolderEntry entry;
        entry.name = c.name;
        entry.attributes = c.folder ? kFolderAttribute : 0;
        entry.size = 99;
        EXPECT_EQ(enumeration.examine(handle, entry, EntryDetails::kSizeAndTime), c.result)
            << c.name;
        EXPECT_EQ(entry.isFolder(), c.folder) << c.name;
        if (c.size >= 0) {
            EXPECT_EQ(entry.size, c.size) << c.name;
        }
    }
    FolderEntry plain;
    plain.name = "plain";
    ASSERT_EQ(enumeration.examine(handle, plain, EntryDetails::kSizeAndTime), 0);
    EXPECT_EQ(plain.modified.seconds, 1400000000);
    enumeration.closeFolder(handle);
}

// An entry that cannot be examined (in a folder without search permission, or a
// link whose way leads through one) is given with its own error; the read of its
// folder, which went fine, has none. Examined after a names-only read it fails the
// same. As root every entry can be examined, so this runs as an unprivileged user.
struct EntryErrorCase {
    const char* label;
    const char* folder;  // in the tree
    EntryDetails details;
    std::map<std::string, int> errors;  // entry name -> error; every entry is there
};

TEST(Examine, EntryThatCannotBeExaminedGivesItsOwnError) {
    test::TestTree tree(R"(
d locked
f locked/secret 5
l through locked/secret
f plain 3
)");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0444), 0);
    const EntryErrorCase cases[] = {
        // Only a link's kind needs a stat when names alone are asked for.
        {"names", "", EntryDetails::kKindOnly, {{"locked", 0}, {"through", EACCES}, {"plain", 0}}},
        {"details",
         "",
         EntryDetails::kSizeAndTime,
         {{"locked", 0}, {"through", EACCES}, {"plain", 0}}},
        {"names_inside", "locked", EntryDetails::kKindOnly, {{"secret", 0}}},
        {"sizes_inside", "locked", EntryDetails::kSize, {{"secret", EACCES}}},
    };
    const int rc = test::RunUnprivileged([&] {
        int failed = 0;
        for (const EntryErrorCase& c : cases) {
            const std::string folder = *c.folder ? tree.path(c.folder) : tree.root();
            const Read whole = ReadFolder(folder, c.details, false);
            std::map<std::string, int> errors;
            for (std::size_t i = 0; i < whole.entries.size(); ++i)
                errors[whole.entries[i].name] = whole.entryErrors[i];
            std::string problem;
            if (whole.error != 0) problem = "the read failed: " + std::to_string(whole.error);
            if (errors != c.errors) problem += " entry errors differ;";
            if (c.details != EntryDetails::kKindOnly)
                problem += Compare(whole, ReadFolder(folder, c.details, true));
            if (!problem.empty()) {
                std::fprintf(stderr, "%s: %s\n", c.label, problem.c_str());
                ++failed;
            }
        }
        return failed;
    });
    EXPECT_EQ(rc, 0);
}

// A folder's identity (device and inode) is what stat gives for it, on the file
// systems a walk may cross: walked-once and one-file-system compare identities from
// opens with devices from elsewhere, so a device coded another way would go unseen.
TEST(OpenFolder, IdentityIsTheFoldersDeviceAndInode) {
    test::TestTree tree(R"(
d folder
d folder/inner
l way folder/inner
)");
    struct Case {
        const char* label;
        std::string parent;  // empty: the name is a whole path
        std::string name;
        std::string statPath;
    };
    const Case cases[] = {
        {"in_a_tree", "", tree.path("folder"), tree.path("folder")},
        {"by_name_in_its_parent", tree.path("folder"), "inner", tree.path("folder/inner")},
        {"through_a_link", "", tree.path("way"), tree.path("folder/inner")},
        {"root", "", "/", "/"},
        {"proc", "", "/proc", "/proc"},  // a device of major number 0
        {"devices", "", "/dev", "/dev"},
    };
    PosixEnumeration enumeration;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FolderIdentity parentId;
        int parent = EntryEnumeration::kCurrentFolder;
        if (!c.parent.empty()) {
            parent = enumeration.openFolder(EntryEnumeration::kCurrentFolder, c.parent, parentId);
            ASSERT_GE(parent, 0);
        }
        FolderIdentity id;
        const int handle = enumeration.openFolder(parent, c.name, id);
        ASSERT_GE(handle, 0);
        struct stat st {};
        ASSERT_EQ(stat(c.statPath.c_str(), &st), 0);
        EXPECT_EQ(id.device, static_cast<std::uint64_t>(st.st_dev));
        EXPECT_EQ(id.inode, static_cast<std::uint64_t>(st.st_ino));
        // The way back up gives the parent's identity the same way.
        FolderIdentity up;
        const int back = enumeration.openParent(handle, up);
        ASSERT_GE(back, 0);
        struct stat parentSt {};
        ASSERT_EQ(stat((c.statPath + "/..").c_str(), &parentSt), 0);
        EXPECT_EQ(up.device, static_cast<std::uint64_t>(parentSt.st_dev));
        EXPECT_EQ(up.inode, static_cast<std::uint64_t>(parentSt.st_ino));
        enumeration.closeFolder(back);
        enumeration.closeFolder(handle);
        if (parent >= 0) enumeration.closeFolder(parent);
    }
}

}  // namespace
}  // namespace tavrin
