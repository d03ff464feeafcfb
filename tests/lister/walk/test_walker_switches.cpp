// The request's switches over real folders: hidden entries, depth, one file system
// and NUL-separated lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ReferenceWalk.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::CollectingSink;

// Fourteen entries over five levels, a/b/d/f/g the deepest. The eight without a dot anywhere in
// their path are a, plain, a/b, a/b/c, a/b/d, a/b/d/e, a/b/d/f and a/b/d/f/g. The counts in the
// cases below follow from this tree, so an entry added here changes them.
constexpr char kTree[] = R"(
d a
f a/.dotfile 1
d a/.dotdir
f a/.dotdir/in 1
d a/b
f a/b/c 1
d a/b/d
f a/b/d/e 1
d a/b/d/f
f a/b/d/f/g 1
d .top
f .top/x 1
f ... 1
f plain 1
)";

struct SwitchCase {
    const char* label;
    bool hidden;
    // Zero or a negative number sets no limit; 1 admits the root's own entries alone.
    int maxDepth;
    std::size_t lines;  // a cross-check of the plain walk
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.label; }

class HiddenAndDepth : public ::testing::TestWithParam<SwitchCase> {};

// A hidden folder is not entered either: "in" below a/.dotdir and "x" below .top have plain names,
// yet the default case expects 8 lines without them. Depth 3 gives a and plain, then a/b, then
// a/b/c and a/b/d: 5 lines.
TEST_P(HiddenAndDepth, ListsAndEntersExactlyWhatTheSwitchesAdmit) {
    const SwitchCase& c = GetParam();
    test::TestTree tree(kTree);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    SwitchColumn(request.columns, Column::kPath, true);
    request.showHidden = c.hidden;
    request.maxDepth = c.maxDepth;
    CollectingSink sink;
    ListFolder(request, sink);
    EXPECT_EQ(sink.lines, test::ReferenceWalk(request));
    EXPECT_EQ(sink.lines.size(), c.lines);
    for (const std::string& line : sink.lines) {
        // The name is the first column, so it ends at the first tab; no name in this tree contains
        // one.
        const std::string name = line.substr(0, line.find('\t'));
        // Folder names are listed with a trailing slash, so the folder's own entry and its
        // parent's would show up in this form.
        EXPECT_NE(name, "./");
        EXPECT_NE(name, "../");
        if (!c.hidden) {
            EXPECT_NE(name[0], '.') << line;
        }
    }
}

// "..." is hidden like any name starting with ".", but is not "." or "..".
INSTANTIATE_TEST_SUITE_P(
    Switches, HiddenAndDepth,
    ::testing::Values(SwitchCase{"defaults", false, 0, 8}, SwitchCase{"hidden", true, 0, 14},
                      SwitchCase{"depth_1", false, 1, 2}, SwitchCase{"depth_2", false, 2, 3},
                      SwitchCase{"depth_3", false, 3, 5}, SwitchCase{"depth_4", false, 4, 7},
                      SwitchCase{"depth_5_is_whole", false, 5, 8},
                      SwitchCase{"negative_depth_is_no_limit", false, -1, 8},
                      SwitchCase{"hidden_depth_1", true, 1, 4},
                      SwitchCase{"hidden_depth_2", true, 2, 8}),
    [](const auto& info) { return std::string(info.param.label); });

// Without scanSubFolders the depth has no effect: just a and plain are listed, where a scan to
// depth 3 would give 5 lines.
TEST(Switches, DepthWithoutScanningListsOneLevel) {
    test::TestTree tree(kTree);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.maxDepth = 3;
    CollectingSink sink;
    ListFolder(request, sink);
    EXPECT_EQ(sink.lines.size(), 2u);
}

// A non-empty folder of another file system than the tree's, when the machine has
// one: a fresh one in /dev/shm where that is another device, else a system folder.
class OtherDeviceFolder {
  public:
    explicit OtherDeviceFolder(dev_t treeDevice) {
        struct stat st {};
        if (stat("/dev/shm", &st) == 0 && st.st_dev != treeDevice) {
            // A writable array, because mkdtemp replaces the X's in place with the name it chose.
            char made[] = "/dev/shm/tavrin-walker-XXXXXX";
            if (mkdtemp(made) != nullptr) {
                // made_ is set only for a folder created here; it tells the destructor what to
                // remove. A system folder goes into path_ alone.
                made_ = path_ = made;
                file_ = path_ + "/there";
                if (FILE* f = std::fopen(file_.c_str(), "w")) std::fclose(f);
                return;
            }
        }
        for (const char* candidate : {"/proc/self", "/dev"}) {
            if (stat(candidate, &st) == 0 && st.st_dev != treeDevice) {
                path_ = candidate;
                return;
            }
        }
    }
    // The file goes first, since rmdir removes only an empty folder.
    ~OtherDeviceFolder() {
        if (made_.empty()) return;
        unlink(file_.c_str());
        rmdir(made_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_, made_, file_;
};

TEST(Switches, OneFileSystemListsButDoesNotEnterOtherDevices) {
    test::TestTree tree("d same\nf same/in 1\n");
    struct stat st {};
    ASSERT_EQ(stat(tree.root().c_str(), &st), 0);
    const OtherDeviceFolder other(st.st_dev);
    if (other.path().empty()) GTEST_SKIP() << "no folder on another file system here";
    // The other device is reached through a link, which is listed as a folder, with a slash,
    // whether or not it is entered.
    tree.link("away", other.path());
    // The walk without the switch shows that the folder can be entered at all; otherwise the 3
    // lines of the second walk (away, same, in) would prove nothing.
    for (const bool one : {false, true}) {
        ListingRequest request;
        request.folder = tree.root();
        request.show = kShowFilesAndFolders;
        request.scanSubFolders = true;
        request.maxDepth = 2;  // just the other folder's own entries when entered
        request.oneFileSystem = one;
        CollectingSink sink;
        ListFolder(request, sink);
        // Compared by count, as no sort order is requested.
        std::multiset<std::string> got(sink.lines.begin(), sink.lines.end());
        EXPECT_EQ(got.count("away/"), 1u);
        EXPECT_EQ(got.count("same/"), 1u);
        EXPECT_EQ(got.count("in"), 1u);
        if (one) {
            EXPECT_EQ(sink.lines.size(), 3u) << "entered " << other.path();
        } else {
            EXPECT_GT(sink.lines.size(), 3u) << other.path() << " was not entered";
        }
    }
}

TEST(Switches, NulSeparatedLinesAreRawAndEndInNul) {
    using namespace std::string_literals;
    test::TestTree tree;
    tree.folder("d\tx");
    tree.file("d\tx/n\nl", 7);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns = ColumnsOf({true, true, false});
    request.nulSeparated = true;
    CollectingSink sink;
    ListFolder(request, sink);
    const std::string r = tree.root();
    // Each field ends in NUL, the last one of a line too, and the tab and newline inside names
    // stay as they are. The s suffix keeps the embedded NULs, at which a plain C string would
    // stop. The 7 stands in a literal of its own because "\07" would be read as a single octal
    // escape.
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"d\tx/\0"s + r + "/d\tx\0-\0"s, "n\nl\0"s + r +
                                                                            "/d\tx/n\nl\0"
                                                                            "7\0"s}));
}

}  // namespace
}  // namespace tavrin
