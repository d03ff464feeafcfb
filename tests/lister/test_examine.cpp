// Examining entries after a names-only read gives what a read with details gives,
// entry by entry: the parallel walk examines entries that way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lister/EntryEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

struct Read {
    std::vector<FolderEntry> entries;
    int error = 0;
};

bool operator==(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute;
}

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
    while (read.error == 0 && enumeration.next(entry, read.error)) read.entries.push_back(entry);
    enumeration.close();
    if (examineAfter) {
        int firstFailure = 0;
        std::vector<FolderEntry> kept;
        for (FolderEntry& e : read.entries) {
            const int result = enumeration.examine(handle, e, details);
            if (result == EntryEnumeration::kEntryGone) continue;
            if (result != 0 && firstFailure == 0) firstFailure = result;
            kept.push_back(e);
        }
        read.entries = kept;
        if (read.error == 0) read.error = firstFailure;
    }
    enumeration.closeFolder(handle);
    return read;
}

// Returns a description of the first difference, or "" when the reads agree.
std::string Compare(const Read& a, const Read& b) {
    if (a.error != b.error)
        return "errors " + std::to_string(a.error) + " vs " + std::to_string(b.error);
    if (a.entries.size() != b.entries.size()) return "entry counts differ";
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const FolderEntry& x = a.entries[i];
        const FolderEntry& y = b.entries[i];
        if (x.name != y.name || x.attributes != y.attributes || x.size != y.size ||
            !(x.lastWrite == y.lastWrite)) {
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
    for (const EntryDetails details : {EntryDetails::kSize, EntryDetails::kSizeAndTime}) {
        const Read whole = ReadFolder(tree.root(), details, false);
        ASSERT_EQ(whole.entries.size(), 11u);
        EXPECT_EQ(Compare(whole, ReadFolder(tree.root(), details, true)), "");
    }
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
        if (c.size >= 0) EXPECT_EQ(entry.size, c.size) << c.name;
    }
    FolderEntry plain;
    plain.name = "plain";
    ASSERT_EQ(enumeration.examine(handle, plain, EntryDetails::kSizeAndTime), 0);
    EXPECT_TRUE((plain.lastWrite == LocalTime{2014, 5, 13, 16, 53})) << plain.lastWrite.year;
    enumeration.closeFolder(handle);
}

// An entry behind a folder without search permission cannot be examined: its
// error belongs to the read, as with a read with details. As root every entry can
// be examined, so this runs as an unprivileged user.
TEST(Examine, EntryThatCannotBeExaminedGivesTheReadsError) {
    test::TestTree tree(R"(
d locked
f locked/secret 5
l through locked/secret
f plain 3
)");
    ASSERT_EQ(chmod(tree.path("locked").c_str(), 0444), 0);
    const std::string root = tree.root();
    const std::string locked = tree.path("locked");
    const int rc = test::RunUnprivileged([&] {
        for (const std::string& folder : {root, locked}) {
            const Read whole = ReadFolder(folder, EntryDetails::kSizeAndTime, false);
            if (whole.error != EACCES) return 1;
            if (!Compare(whole, ReadFolder(folder, EntryDetails::kSizeAndTime, true)).empty())
                return 2;
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace tavrin
