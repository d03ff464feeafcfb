// The tavrin-list command as scripts see it: what it lists for each switch, column
// and folder, in the text form and the NUL-separated one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace {

using namespace tavrin::test;

// Checks a listing command from the outside: tests build a small tree, run the command through
// RunList and compare exit status, output and error text with what that tree should give. Two
// parameterised suites carry the row-shaped cases: Listing compares sorted text lines, while
// NulSeparated cuts raw output back into rows. The single tests cover what sorting would hide,
// such as the order of entries, folders and columns, or what needs its own tree, such as links,
// very long paths and other devices. The tree described here is shared only as text; a test that
// uses it builds its own copy.
constexpr char kTree[] = R"(
d sub 1336122420
f sub/inner.txt 42 1336122420
d sub/deeper 1336122420
f sub/deeper/leaf 7 1336122420
f top.bin 5000000000 1336122479
f .hidden 1 1336122420
d .secret 1336122420
f .secret/x 1 1336122420
)";

// ---------------------------------------------------------------------------
// Listings: each case lists the tree ("$R" stands for its root) and compares the
// lines, sorted, since entries come in the file system's order.

struct ListingCase {
    // Becomes the last part of the test's name, so it must be unique within its instantiation and
    // hold only letters, digits and underscores, as GoogleTest requires.
    const char* label;
    std::vector<std::string> args;
    // Compared as written, with no sorting after "$R" is filled in, so a new row must already be
    // in the order SortedLines gives: ".hidden" comes before "inner.txt".
    std::vector<std::string> expected;  // sorted
    std::string cwd = "";               // relative to the root; "" = the test's own
};

// GoogleTest finds this by argument-dependent lookup and prints the label on failure, instead of a
// dump of the struct's bytes.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.label; }

class Listing : public ::testing::TestWithParam<ListingCase> {};

// The same resolved root goes into the arguments and the expected lines. Rows with a cwd print
// paths that start from the current folder, where an unresolved link in the root could make the
// two texts differ.
TEST_P(Listing, PrintsTheExpectedLines) {
    TestTree tree(kTree);
    const std::string root = RealPath(tree.root());
    std::vector<std::string> args, expected;
    for (const auto& a : GetParam().args) args.push_back(Replace(a, "$R", root));
    for (const auto& e : GetParam().expected) expected.push_back(Replace(e, "$R", root));
    ProgramRun setup;
    // An empty cwd leaves the run's default alone; joining it anyway would move every row into the
    // tree's root.
    if (!GetParam().cwd.empty()) setup.cwd = root + "/" + GetParam().cwd;
    const ProgramResult r = RunList(args, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SortedLines(r.out), expected);
}

// Depth counts from the start folder's own entries: sub/ and top.bin are at depth 1, inner.txt and
// deeper/ at 2, leaf at 3. So a limit of 2 prints deeper/ but not leaf, and a limit of 3 already
// gives the whole tree. Without --hidden, .secret is neither printed nor entered, which is why x
// appears only in rows with that switch.
INSTANTIATE_TEST_SUITE_P(
    Switches, Listing,
    ::testing::Values(
        ListingCase{"default_is_files", {"$R"}, {"top.bin"}},
        ListingCase{"trailing_separator", {"$R/"}, {"top.bin"}},
        ListingCase{"files_recursive", {"-r", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"folders_recursive", {"--show", "folders", "-r", "$R"}, {"deeper/", "sub/"}},
        ListingCase{"both", {"--show", "both", "$R"}, {"sub/", "top.bin"}},
        ListingCase{"none", {"--show", "none", "-r", "$R"}, {}},
        ListingCase{"hidden",
                    {"--hidden", "--show", "both", "$R"},
                    {".hidden", ".secret/", "sub/", "top.bin"}},
        ListingCase{"hidden_entered",
                    {"--hidden", "-r", "$R"},
                    {".hidden", "inner.txt", "leaf", "top.bin", "x"}},
        ListingCase{
            "max_depth_1", {"-r", "--max-depth", "1", "--show", "both", "$R"}, {"sub/", "top.bin"}},
        ListingCase{"max_depth_2",
                    {"-r", "--max-depth", "2", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "sub/", "top.bin"}},
        ListingCase{"max_depth_3", {"-r", "--max-depth=3", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        // Leading zeros are decimal: 09 is nine (not an error), and so is 0009.
        ListingCase{"max_depth_leading_zero",
                    {"-r", "--max-depth", "09", "$R"},
                    {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"max_depth_02",
                    {"-r", "--max-depth", "0002", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "sub/", "top.bin"}},
        ListingCase{"threads_08", {"-j", "08", "-r", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"max_depth_with_hidden",
                    {"-r", "--max-depth", "2", "--hidden", "$R"},
                    {".hidden", "inner.txt", "top.bin", "x"}},
        ListingCase{
            "one_file_system_same_device", {"-x", "-r", "$R"}, {"inner.txt", "leaf", "top.bin"}},
        ListingCase{"one_thread",
                    {"-j", "1", "-r", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "leaf", "sub/", "top.bin"}},
        ListingCase{"four_threads",
                    {"--threads", "4", "-r", "--show", "both", "$R"},
                    {"deeper/", "inner.txt", "leaf", "sub/", "top.bin"}},
        ListingCase{"threads_default", {"-j", "0", "-r", "$R"}, {"inner.txt", "leaf", "top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Fields are split by a TAB and keep the order name, full path, size, date; a folder has "-" for
// its size and a final "/" on its name but not on its path. The time 1336122420 is 09:07:00 UTC
// and top.bin's 1336122479 is 09:07:59, so both printing 09:07 shows that seconds are cut off, not
// rounded. The size 5000000000 does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Columns, Listing,
    ::testing::Values(
        ListingCase{"full_path",
                    {"--full-path", "--show", "both", "$R"},
                    {"sub/\t$R/sub", "top.bin\t$R/top.bin"}},
        ListingCase{"size_and_date_hidden",
                    {"--size", "--date", "--hidden", "$R"},
                    {".hidden\t1\t2012-05-04 09:07", "top.bin\t5000000000\t2012-05-04 09:07"}},
        ListingCase{
            "every_column_depth_2",
            {"--show", "both", "-r", "--max-depth", "2", "--full-path", "--size", "--date", "$R"},
            {"deeper/\t$R/sub/deeper\t-\t2012-05-04 09:07",
             "inner.txt\t$R/sub/inner.txt\t42\t2012-05-04 09:07",
             "sub/\t$R/sub\t-\t2012-05-04 09:07",
             "top.bin\t$R/top.bin\t5000000000\t2012-05-04 09:07"}},
        // ".." after a file's name takes the name away, by text.
        ListingCase{
            "dotdot_after_a_file", {"--full-path", "$R/top.bin/.."}, {"top.bin\t$R/top.bin"}},
        ListingCase{"dot_segments", {"--full-path", "$R/./sub/../."}, {"top.bin\t$R/top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

// No FOLDER lists the current folder; several are listed one after another.
INSTANTIATE_TEST_SUITE_P(
    Folders, Listing,
    ::testing::Values(
        ListingCase{
            "no_folder_is_current", {"--full-path"}, {"inner.txt\t$R/sub/inner.txt"}, "sub"},
        ListingCase{
            "relative_folder", {"--full-path", "deeper"}, {"leaf\t$R/sub/deeper/leaf"}, "sub"},
        ListingCase{"several", {"$R/sub", "$R", "$R/sub/deeper"}, {"inner.txt", "leaf", "top.bin"}},
        // Each folder has its own walked-once set: sub is walked on its own and again
        // inside the root.
        ListingCase{"each_walked_once_per_folder",
                    {"-r", "$R/sub", "$R"},
                    {"inner.txt", "inner.txt", "leaf", "leaf", "top.bin"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Compares unsorted output: the tree stays unchanged between the three runs, so the joint run must
// equal the two single ones joined in argument order.
TEST(TavrinList, SeveralFoldersComeOneAfterAnother) {
    TestTree tree(kTree);
    const std::string a = tree.path("sub");
    const std::string& b = tree.root();
    const ProgramResult first = RunList({"--show", "both", "--full-path", a});
    const ProgramResult second = RunList({"--show", "both", "--full-path", b});
    const ProgramResult both = RunList({"--show", "both", "--full-path", a, b});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, first.out + second.out);
    // Without these two checks, three empty outputs would satisfy the comparison above.
    EXPECT_FALSE(first.out.empty());
    EXPECT_FALSE(second.out.empty());
}

TEST(TavrinList, WholeListingInWalkingOrder) {
    TestTree tree(R"(
d sub 1336122420
f sub/inner.txt 42 1336122420
f top.bin 5000000000 1336122479
)");
    const std::string& r = tree.root();
    const ProgramResult result =
        RunList({"--show", "both", "--recursive", "--full-path", "--size", "--date", r});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string sub = "sub/\t" + r + "/sub\t-\t2012-05-04 09:07\n";
    const std::string top = "top.bin\t" + r + "/top.bin\t5000000000\t2012-05-04 09:07\n";
    const std::string inner = "inner.txt\t" + r + "/sub/inner.txt\t42\t2012-05-04 09:07\n";
    // The order of the two root entries belongs to the file system, so the test asks for it and
    // builds the expected text to match.
    const bool subFirst = tree.readdirOrder("")[0] == "sub";
    EXPECT_EQ(result.out, (subFirst ? sub + top : top + sub) + inner);
}

// Every thread count gives the very bytes of one thread, in both forms: the rows
// above compare sorted lines, so only this one sees an order fault.
TEST(TavrinList, EveryThreadCountGivesTheBytesOfOneThread) {
    std::string description;
    // Each top folder adds 18 entries: itself, one file, and four sub-folders with four entries
    // apiece (the sub-folder, a, deep and deep/b). Six of them make 108, spread over many small
    // folders so that several threads have work at once.
    for (int top = 0; top < 6; ++top) {
        const std::string t = "t" + std::to_string(top);
        description += "d " + t + "\nf " + t + "/file " + std::to_string(top) + "\n";
        for (int sub = 0; sub < 4; ++sub) {
            const std::string s = t + "/s" + std::to_string(sub);
            description += "d " + s + "\nf " + s + "/a 1\nd " + s + "/deep\nf " + s + "/deep/b 2\n";
        }
    }
    // The link leads from t0 back to the tree's root, so the walk meets a folder it has already
    // started on. With z this brings the tree to 110 entries.
    description += "l t0/back ..\nf z 3\n";
    TestTree tree(description);
    // The second character tells the forms apart further down: "--date" has '-' there and "-0" has
    // '0'.
    for (const char* form : {"--date", "-0"}) {
        const std::vector<std::string> common{"--show", "both", "-r",       "--full-path",
                                              "--size", form,   tree.root()};
        // The thread count must stay at index 1, because the inner loop overwrites args[1] and
        // reuses the rest unchanged.
        std::vector<std::string> args{"-j", "1"};
        args.insert(args.end(), common.begin(), common.end());
        const ProgramResult one = RunList(args);
        ASSERT_EQ(one.status, 0) << one.err;
        // Makes sure the reference is a full listing before others are compared with it. The text
        // form ends 110 lines; with -0 there are three fields per entry, so 330 NULs.
        EXPECT_GT(std::count(one.out.begin(), one.out.end(), form[1] == '0' ? '\0' : '\n'), 100);
        for (const char* threads : {"2", "8", "16"}) {
            args[1] = threads;
            const ProgramResult many = RunList(args);
            EXPECT_EQ(many.status, 0) << many.err;
            EXPECT_EQ(many.out, one.out) << threads << " threads, " << form;
        }
    }
}

// The second run also puts the folder between the switches and spells -r as --recursive, so
// switches after a FOLDER must still be read. The outputs are compared unsorted, which covers the
// order of rows as well as of columns.
TEST(TavrinList, ColumnOrderIgnoresOptionOrder) {
    TestTree tree(kTree);
    const ProgramResult a =
        RunList({"--full-path", "--size", "--date", "-r", "--show", "both", tree.root()});
    const ProgramResult b =
        RunList({"--date", tree.root(), "--show", "both", "--size", "--recursive", "--full-path"});
    EXPECT_EQ(a.status, 0);
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
}

// The full paths name the folder that was walked: "farlink/.." is the folder holding
// farlink, as cd takes it, not the folder where the link's target lies.
TEST(TavrinList, DotDotAfterALinkListsTheFolderThePathsName) {
    // The two readings of ".." give different listings: the link's target lies in far/deep, which
    // holds x and in-deep, while st holds nothing but farlink.
    TestTree tree("d far\nd far/deep\nd far/deep/x\nf far/deep/in-deep 1\nd st\n");
    const std::string root = RealPath(tree.root());
    tree.link("st/farlink", root + "/far/deep/x");
    ProgramRun setup;
    setup.cwd = root + "/st";
    const ProgramResult r = RunList({"--full-path", "--show", "both", "farlink/.."}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The link is followed, so it is shown as a folder with a final "/". A single entry makes the
    // exact comparison independent of the file system's order.
    EXPECT_EQ(r.out, "farlink/\t" + root + "/st/farlink\n");
}

// From "/" a relative folder's paths start with one separator.
TEST(TavrinList, RelativeFolderFromTheRoot) {
    TestTree tree("f a 1\n");
    const std::string root = RealPath(tree.root());
    ProgramRun setup;
    setup.cwd = "/";
    // Dropping the first character turns "/tmp/x" into "tmp/x", which names the same folder from
    // "/". Joining the two with a further separator would print "//tmp/x".
    const ProgramResult r = RunList({"--full-path", root.substr(1)}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a\t" + root + "/a\n");
}

// Thousands of separators are the root, however long the text.
TEST(TavrinList, ThousandsOfSeparatorsAreTheRoot) {
    // The plain "/" run is the yardstick, its status included, so the test does not depend on what
    // this machine keeps in its root.
    const ProgramResult plain = RunList({"--show", "folders", "--full-path", "/"});
    const ProgramResult slashes =
        RunList({"--show", "folders", "--full-path", std::string(5000, '/')});
    EXPECT_EQ(slashes.status, plain.status);
    EXPECT_EQ(slashes.err, "");
    EXPECT_EQ(slashes.out, plain.out);
    // Shows that the matching outputs are real listings, and that an entry of the root has one
    // separator in its path.
    EXPECT_NE(plain.out.find("tmp/\t/tmp\n"), std::string::npos) << plain.out;
}

// A start folder past PATH_MAX (20 names of 250 bytes) is found and listed.
TEST(TavrinList, StartFolderPastPathMax) {
    TestTree tree;
    // 250 bytes keep each single name within the usual limit of 255, so only the length of the
    // whole path is out of the ordinary.
    const std::string name(250, 'n');
    MakeChain(tree.root(), 20, name, "end");
    std::string path = RealPath(tree.root());
    for (int i = 0; i < 20; ++i) path += "/" + name;
    // Twenty times 251 bytes, separator included, is 5020 before the root is added; the check
    // keeps the test honest if the numbers are changed.
    ASSERT_GT(path.size(), 4096u);
    const ProgramResult r = RunList({"--full-path", path});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "end\t" + path + "/end\n");
}

// The link leads into procfs, which is a different device from the test tree. With -x the folder
// behind it is printed but not entered; without -x its contents must appear.
TEST(TavrinList, OneFileSystemListsButDoesNotEnterOtherDevices) {
    const char* other = "/proc/sys/kernel/random";
    struct stat st {};
    // Systems without this procfs folder skip the test, as there is then no second device to count
    // on.
    if (stat(other, &st) != 0) GTEST_SKIP() << other << " is not here";
    TestTree tree("d sub\nf sub/a 1\n");
    tree.link("elsewhere", other);
    const ProgramResult within = RunList({"-x", "-r", "--show", "both", tree.root()});
    EXPECT_EQ(within.status, 0);
    EXPECT_EQ(SortedLines(within.out), (std::vector<std::string>{"a", "elsewhere/", "sub/"}));
    const ProgramResult across = RunList({"-r", "--show", "both", tree.root()});
    // Looks for one name only, since the rest of the folder depends on the kernel. The leading
    // line break pins a whole line, and boot_id cannot be the first one because the tree's own
    // entries come before it.
    EXPECT_NE(across.out.find("\nboot_id\n"), std::string::npos) << across.out;
}

// The text form is for reading: a backslash in a name is copied, so a name holding
// a backslash and three digits reads like an escaped control byte (-0 tells them apart).
TEST(TavrinList, TextFormEscapesControlBytesOnly) {
    // TAB is byte 9, printed as \011, and a line break is byte 10, printed as \012. Escaping them
    // keeps one line per entry and leaves a real TAB to mean the next column.
    TestTree tree;
    tree.file("tab\there", 1);
    tree.file("new\nline", 1);
    tree.file("looks\\011escaped", 1);
    tree.file("back\\slash", 1);
    const ProgramResult r = RunList({tree.root()});
    EXPECT_EQ(SortedLines(r.out), (std::vector<std::string>{"back\\slash", "looks\\011escaped",
                                                            "new\\012line", "tab\\011here"}));
}

// ---------------------------------------------------------------------------
// -0: every field raw and followed by a NUL; the number of fields per entry is
// fixed by the columns, so the output splits back into the files' real bytes.

struct NulCase {
    const char* label;
    // The number of switches here sets the row length used to split the output: the name plus one
    // field for each.
    std::vector<std::string> columns;
};

void PrintTo(const NulCase& c, std::ostream* os) { *os << c.label; }

class NulSeparated : public ::testing::TestWithParam<NulCase> {};

// Makes names that are awkward in text, lists them with -0, splits the bytes at the NULs and
// expects the names, paths, sizes and dates it started from.
TEST_P(NulSeparated, FieldsSplitBackIntoTheRealBytes) {
    struct Entry {
        std::string folder, name;
        bool isFolder;
        std::int64_t size;
    };
    // A folder is listed before the entry inside it, so it exists when that file is made. The
    // files' sizes all differ, so a size printed beside the wrong name shows up. The bytes
    // \xff\xfe are not valid UTF-8 and must come through unchanged; the space after them also ends
    // the hex escape.
    const std::vector<Entry> entries{
        {"", "plain", false, 3},
        {"", "tab\there", false, 11},
        {"", "new\nline", false, 12},
        {"", "back\\slash", false, 13},
        {"", "looks\\011escaped", false, 14},
        {"", "bad\xff\xfe utf8", false, 15},
        {"", "dir\twith\ntab", true, 0},
        {"dir\twith\ntab", "in\\ner", false, 16},
    };
    TestTree tree;
    const std::string root = RealPath(tree.root());
    for (const Entry& e : entries) {
        const std::string relative = e.folder.empty() ? e.name : e.folder + "/" + e.name;
        if (e.isFolder) {
            tree.folder(relative);
        } else {
            tree.file(relative, e.size);
        }
    }
    // Times are set in a second pass because making a file inside a folder renews that folder's
    // modification time, which would undo a date set earlier.
    for (const Entry& e : entries)
        tree.setTime(e.folder.empty() ? e.name : e.folder + "/" + e.name, 1336122420);

    const auto& columns = GetParam().columns;
    std::vector<std::string> args{"-0", "--show", "both", "-r"};
    args.insert(args.end(), columns.begin(), columns.end());
    args.push_back(root);
    const ProgramResult r = RunList(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Must come before the next check, as back() on an empty string is undefined.
    ASSERT_FALSE(r.out.empty());
    // The splitting loop relies on this. Without a final NUL, find would return npos, end + 1
    // would wrap round to 0 and the loop would start over without end.
    ASSERT_EQ(r.out.back(), '\0');

    // Split as xargs -0 -n K would.
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < r.out.size();) {
        const std::size_t end = r.out.find('\0', start);
        fields.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    // With all three columns k is 4, so the eight entries give 32 fields.
    const std::size_t k = 1 + columns.size();
    // A remainder would make the last slice below run past the end of fields.
    ASSERT_EQ(fields.size() % k, 0u);
    std::vector<std::vector<std::string>> got;
    for (std::size_t i = 0; i < fields.size(); i += k)
        got.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                         fields.begin() + static_cast<std::ptrdiff_t>(i + k));

    std::vector<std::vector<std::string>> expected;
    for (const Entry& e : entries) {
        // Only the name field gets the folder's "/"; the full path further down is built without
        // it.
        std::vector<std::string> row{e.name + (e.isFolder ? "/" : "")};
        const std::string folder = e.folder.empty() ? root : root + "/" + e.folder;
        for (const std::string& c : columns) {
            if (c == "--full-path") row.push_back(folder + "/" + e.name);
            if (c == "--size") row.push_back(e.isFolder ? "-" : std::to_string(e.size));
            if (c == "--date") row.emplace_back("2012-05-04 09:07");
        }
        expected.push_back(row);
    }
    // Rows come in the file system's order, so both sides are sorted as whole rows, which keeps
    // each name with its own columns.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

// Columns in the order given here are the order they come out in.
INSTANTIATE_TEST_SUITE_P(
    Columns, NulSeparated,
    ::testing::Values(NulCase{"names_only", {}}, NulCase{"full_path", {"--full-path"}},
                      NulCase{"size", {"--size"}}, NulCase{"size_and_date", {"--size", "--date"}},
                      NulCase{"every_column", {"--full-path", "--size", "--date"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, NulSeparatedLongFormAndNoLineBreaks) {
    TestTree tree("f a 1\nf b 2\n");
    const ProgramResult shortForm = RunList({"-0", "--size", tree.root()});
    const ProgramResult longForm = RunList({"--null", "--size", tree.root()});
    EXPECT_EQ(shortForm.out, longForm.out);
    const bool aFirst = tree.readdirOrder("")[0] == "a";
    // The length is given because the constructor would otherwise stop at the first NUL: 'a', NUL,
    // '1', NUL is 4 bytes. Each literal is split in two because "\0" directly followed by "1"
    // would be read as the single octal escape \01.
    const std::string a(
        "a\0"
        "1\0",
        4),
        b("b\0"
          "2\0",
          4);
    EXPECT_EQ(shortForm.out, aFirst ? a + b : b + a);
}

// A folder whose name looks like a switch, after "--".
TEST(TavrinList, FolderNamedLikeASwitch) {
    TestTree tree("d -r\nf -r/in-r 1\n");
    ProgramRun setup;
    // "-r" is a relative name, so the command has to run in the folder that holds it.
    setup.cwd = tree.root();
    const ProgramResult r = RunList({"--", "-r"}, setup);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "in-r\n");
}

}  // namespace
