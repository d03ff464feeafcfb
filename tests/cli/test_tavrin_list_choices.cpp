// tavrin-list's choices of what to list and in what order: --sort, --name, --iname,
// --exclude, --no-follow and --files0-from, each in the text form and with -0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace {

using namespace tavrin::test;

// Each line gives a kind (d, f or l), a path and then its details: a size and a time for files, a
// time for folders, a target for links. The names are picked to part the rules: img2.JPG and
// img10.jpg differ between byte order and number order, and .JPG against .jpg tells --name from
// --iname. link leads to a real folder and broken to nothing. Changing a name, size or time here
// changes expected texts in the table below.
constexpr char kTree[] = R"(
d Photos 1336122420
f Photos/img10.jpg 10 1336122420
f Photos/img2.JPG 2 1336122420
f Photos/notes.txt 3 1336122420
d Photos/old 1336122420
f Photos/old/img1.jpg 1 1336122420
d Photos/raw 1336122420
f Photos/raw/img3.jpg 3 1336122420
f b.txt 4 1336122420
f a.jpg 5 1336122420
l link Photos/raw
l broken nowhere
)";

// The -0 form of text lines: each TAB and each line end a NUL (the names here hold
// neither a TAB nor a control byte, so nothing is escaped).
std::string Nul(const std::string& text) {
    std::string out = text;
    // Bytes are swapped one for one, so the length stays the same: "a\t5\n" becomes a, NUL, 5,
    // NUL. The comparison of std::string values later covers the bytes after a NUL too.
    for (char& c : out) {
        if (c == '\t' || c == '\n') c = '\0';
    }
    return out;
}

struct ChoiceCase {
    // Becomes part of the test's name, so it must be unique within the table and hold just
    // letters, digits and underscores, as googletest demands.
    const char* label;
    std::vector<std::string> args;  // "$R" is the tree's root
    std::string expected;           // the text form, exactly; "$R" as above
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as
// ChoiceCase. Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.label; }

class Choices : public ::testing::TestWithParam<ChoiceCase> {};

// Runs the program twice on one tree, first for the text form, then with -0. The second
// expectation is derived from the first by Nul(), so a table entry states its output once.
TEST_P(Choices, TextAndNulSeparated) {
    TestTree tree(kTree);
    // The resolved path goes into both the arguments and the expected text, so the two agree even
    // if the tree is reached through a symbolic link.
    const std::string root = RealPath(tree.root());
    // The two links get a date of their own, 2000-01-01 00:00 UTC, unlike the 2012 date of the
    // rest. The no_follow case can then tell a link's date from its target's.
    tree.setTime("link", 946684800);
    tree.setTime("broken", 946684800);
    std::vector<std::string> args;
    for (const auto& a : GetParam().args) args.push_back(Replace(a, "$R", root));
    const std::string expected = Replace(GetParam().expected, "$R", root);
    const ProgramResult text = RunList(args);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, expected);
    // Put at the front, -0 cannot land between a switch and its value or after the folder.
    args.insert(args.begin(), "-0");
    const ProgramResult nul = RunList(args);
    EXPECT_EQ(nul.status, 0) << nul.err;
    EXPECT_EQ(nul.out, Nul(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, Choices,
    ::testing::Values(
        // Byte order here (LC_ALL=C.UTF-8), numbers by value; each folder's entries,
        // then its sub-folders in that order.
        ChoiceCase{"sort_recursive",
                   {"--sort", "-r", "--show", "both", "$R"},
                   "Photos/\na.jpg\nb.txt\nbroken\nlink/\n"
                   "img2.JPG\nimg10.jpg\nnotes.txt\nold/\nraw/\nimg1.jpg\nimg3.jpg\n"},
        ChoiceCase{"sort_name_is_sort",
                   {"--sort=name", "--show", "both", "$R"},
                   "Photos/\na.jpg\nb.txt\nbroken\nlink/\n"},
        // A folder after --sort is a folder, not the switch's value.
        ChoiceCase{"sort_then_folder", {"--sort", "$R/Photos"}, "img2.JPG\nimg10.jpg\nnotes.txt\n"},
        ChoiceCase{"sort_with_columns",
                   {"--sort", "--full-path", "--size", "--date", "$R/Photos"},
                   "img2.JPG\t$R/Photos/img2.JPG\t2\t2012-05-04 09:07\n"
                   "img10.jpg\t$R/Photos/img10.jpg\t10\t2012-05-04 09:07\n"
                   "notes.txt\t$R/Photos/notes.txt\t3\t2012-05-04 09:07\n"},
        // Largest first, folders after by name; turned around, folders first.
        ChoiceCase{"sort_size",
                   {"--sort=size", "--show", "both", "$R/Photos"},
                   "img10.jpg\nnotes.txt\nimg2.JPG\nold/\nraw/\n"},
        ChoiceCase{"sort_size_reversed_folders_first",
                   {"--sort=size", "--reverse", "--folders-first", "--show", "both", "$R/Photos"},
                   "raw/\nold/\nimg2.JPG\nnotes.txt\nimg10.jpg\n"},
        // Newest first, ties by name; the broken link by its own (older) time.
        ChoiceCase{"sort_time",
                   {"--sort=time", "--show", "both", "$R"},
                   "Photos/\na.jpg\nb.txt\nlink/\nbroken\n"},
        ChoiceCase{"sort_extension",
                   {"--sort=extension", "--show", "both", "$R/Photos"},
                   "old/\nraw/\nimg2.JPG\nimg10.jpg\nnotes.txt\n"},
        ChoiceCase{"sort_extension_recursive_reversed",
                   {"--sort=extension", "--reverse", "-r", "$R/Photos"},
                   "notes.txt\nimg10.jpg\nimg2.JPG\nimg3.jpg\nimg1.jpg\n"},
        // Filters: sub-folders walked whether listed or not; --type lists folders
        // without --show.
        // Each folder's size is the bytes below it; the link's folder was walked
        // already (as Photos/raw), so its size is unknown. Without -r the
        // sub-trees are walked all the same.
        ChoiceCase{
            "folder_sizes",
            {"--sort", "--show", "folders", "--folder-sizes", "--columns=name,total-items", "$R"},
            "Photos/\t7\t19\nlink/\t?\t?\n"},
        ChoiceCase{
            "folder_sizes_recursive",
            {"--sort", "-r", "--show", "folders", "--folder-sizes", "--human-readable", "$R"},
            "Photos/\t19\nlink/\t?\nold/\t1\nraw/\t3\n"},
        ChoiceCase{"type_link_followed", {"--sort", "-r", "--type", "l", "$R"}, "broken\n"},
        ChoiceCase{
            "type_link_not_followed", {"--sort", "-r", "-P", "--type=l", "$R"}, "broken\nlink\n"},
        ChoiceCase{
            "type_folder", {"--sort", "-r", "--type", "d", "$R"}, "Photos/\nlink/\nold/\nraw/\n"},
        ChoiceCase{"type_file_and_folder_with_show",
                   {"--sort", "--type", "d", "--type=f", "--show", "files", "$R"},
                   "a.jpg\nb.txt\n"},
        ChoiceCase{"extension_either_case",
                   {"--sort", "-r", "--extension", "JPG", "$R"},
                   "a.jpg\nimg2.JPG\nimg10.jpg\nimg1.jpg\nimg3.jpg\n"},
        ChoiceCase{"file_size_at_least",
                   {"--sort", "-r", "--file-size", "+4b", "--size", "$R"},
                   "a.jpg\t5\nb.txt\t4\nbroken\t7\nimg10.jpg\t10\n"},
        ChoiceCase{
            "file_size_exactly", {"--sort", "-r", "--file-size=3B", "$R"}, "notes.txt\nimg3.jpg\n"},
        ChoiceCase{"changed_before_a_date",
                   {"--sort", "-r", "--changed-before", "2001-01-01", "$R"},
                   "broken\n"},
        ChoiceCase{"changed_within_a_date_and_time",
                   {"--sort", "--show", "both", "--changed-within=2012-05-04 09:07", "$R"},
                   "Photos/\na.jpg\nb.txt\nlink/\n"},
        ChoiceCase{"changed_within_a_duration",
                   {"--sort", "--changed-within", "100000weeks", "--file-size=-4b", "$R"},
                   "b.txt\n"},
        ChoiceCase{"name",
                   {"--sort", "-r", "--name", "*.jpg", "$R"},
                   "a.jpg\nimg10.jpg\nimg1.jpg\nimg3.jpg\n"},
        ChoiceCase{"iname",
                   {"--sort", "-r", "--iname", "*.JPG", "$R"},
                   "a.jpg\nimg2.JPG\nimg10.jpg\nimg1.jpg\nimg3.jpg\n"},
        ChoiceCase{"name_repeated",
                   {"--sort", "-r", "--name", "*.txt", "--name", "img1*", "$R"},
                   "b.txt\nimg10.jpg\nnotes.txt\nimg1.jpg\n"},
        ChoiceCase{"name_and_iname",
                   {"--sort", "-r", "--name", "*.txt", "--iname", "IMG2*", "$R"},
                   "b.txt\nimg2.JPG\nnotes.txt\n"},
        ChoiceCase{"name_of_folders",
                   {"--sort", "-r", "--show", "folders", "--name", "r*", "$R"},
                   "raw/\n"},
        ChoiceCase{
            "exclude_sub_tree",
            {"--sort", "-r", "--iname", "*.jpg", "--exclude", "old", "--exclude", "link", "$R"},
            "a.jpg\nimg2.JPG\nimg10.jpg\nimg3.jpg\n"},
        ChoiceCase{"exclude_files", {"--sort", "--exclude", "*.txt", "$R"}, "a.jpg\nbroken\n"},
        // Links as themselves: their own size (the length of what they hold) and date.
        ChoiceCase{"no_follow",
                   {"--sort", "-P", "--show", "both", "--size", "--date", "$R"},
                   "Photos/\t-\t2012-05-04 09:07\na.jpg\t5\t2012-05-04 09:07\n"
                   "b.txt\t4\t2012-05-04 09:07\nbroken\t7\t2000-01-01 00:00\n"
                   "link\t10\t2000-01-01 00:00\n"},
        ChoiceCase{"no_follow_long",
                   {"--sort", "--no-follow", "-r", "--show", "folders", "$R"},
                   "Photos/\nold/\nraw/\n"},
        ChoiceCase{"follow_by_default",
                   {"--sort", "-r", "--show", "folders", "$R"},
                   "Photos/\nlink/\nold/\nraw/\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// --sort=none (the default) keeps the file system's order.
TEST(Sort, NoneIsTheDefault) {
    // Both runs must read the same tree, since a second one could come back from the file system
    // in another order.
    TestTree tree(kTree);
    const ProgramResult plain = RunList({"-r", "--show", "both", tree.root()});
    const ProgramResult none = RunList({"--sort=none", "-r", "--show", "both", tree.root()});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, plain.out);
    // Two empty outputs would also be equal, so this makes sure something was listed.
    EXPECT_FALSE(plain.out.empty());
}

// The same bytes at every thread count, sorted, in the text form and with -0.
TEST(Sort, SameBytesAtEveryThreadCount) {
    TestTree tree;
    for (int i = 0; i < 40; ++i) {
        const std::string folder = "f" + std::to_string(i * 7 % 40);
        tree.folder(folder);
        for (int j = 0; j < 30; ++j) tree.file(folder + "/x" + std::to_string(j * 11 % 30), j);
    }
    for (const bool nul : {false, true}) {
        std::vector<std::string> args{"--sort", "-r", "--show", "both", "--full-path", "--size"};
        if (nul) args.emplace_back("-0");
        args.push_back(tree.root());
        std::vector<std::string> one = args;
        one.insert(one.begin(), {"-j", "1"});
        const ProgramResult reference = RunList(one);
        ASSERT_EQ(reference.status, 0);
        for (const char* threads : {"2", "8"}) {
            std::vector<std::string> many = args;
            many.insert(many.begin(), {"-j", threads});
            EXPECT_EQ(RunList(many).out, reference.out) << threads << " threads";
        }
    }
}

// ---------------------------------------------------------------------------
// --files0-from: start folders each followed by a NUL, any bytes but NUL.

class FolderList : public ::testing::Test {
  protected:
    FolderList() : tree_("f list-file 0\n") {
        root_ = RealPath(tree_.root());
        for (const std::string& odd : {std::string("new\nline"), std::string("bad\xff"),
                                       std::string("sp ace"), std::string("-dash")}) {
            tree_.folder(odd);
            tree_.file(odd + "/in", 1);
        }
    }
    // Writes `content` to the list file and gives its path.
    std::string list(const std::string& content) {
        std::string path = tree_.path("list");
        WriteFile(path, content);
        return path;
    }
    TestTree tree_;
    std::string root_;
};

TEST_F(FolderList, OddNamesFromAFileAndFromStandardInput) {
    const std::string folders = root_ + "/new\nline" + '\0' + root_ + "/bad\xff" + '\0' + root_ +
                                "/sp ace" + '\0' + root_ + "/-dash";  // the last NUL optional
    const std::string path = list(folders);
    const std::string text = "in\t" + root_ + "/new\\012line/in\n" + "in\t" + root_ +
                             "/bad\xff/in\n" + "in\t" + root_ + "/sp ace/in\n" + "in\t" + root_ +
                             "/-dash/in\n";
    const std::string raw = std::string("in\0", 3) + root_ + "/new\nline/in" + '\0' + "in" + '\0' +
                            root_ + "/bad\xff/in" + '\0' + "in" + '\0' + root_ + "/sp ace/in" +
                            '\0' + "in" + '\0' + root_ + "/-dash/in" + '\0';
    for (const bool fromStdin : {false, true}) {
        ProgramRun setup;
        if (fromStdin) setup.stdinPath = path;
        const std::string from = fromStdin ? "-" : path;
        const ProgramResult r = RunList({"--full-path", "--files0-from", from}, setup);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, text) << (fromStdin ? "standard input" : "file");
        const ProgramResult nul = RunList({"-0", "--full-path", "--files0-from", from}, setup);
        EXPECT_EQ(nul.status, 0);
        EXPECT_EQ(nul.out, raw) << (fromStdin ? "standard input" : "file");
    }
}

TEST_F(FolderList, AnEmptyListListsNothing) {
    for (const bool nul : {false, true}) {
        std::vector<std::string> args{"--files0-from", list("")};
        if (nul) args.emplace_back("-0");
        ProgramRun setup;
        setup.cwd = root_;
        const ProgramResult r = RunList(args, setup);  // not even the current folder
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

// An empty name and a missing folder are reported as FOLDER arguments are; the
// others are still listed.
TEST_F(FolderList, BadEntriesAreReportedAndTheRestListed) {
    // The explicit length 1 keeps the lone NUL, which makes the first entry an empty name. The
    // final NUL ends "sp ace" and adds no fourth entry.
    const std::string content =
        std::string("\0", 1) + root_ + "/missing" + '\0' + root_ + "/sp ace" + '\0';
    const ProgramResult r = RunList({"--files0-from", list(content)});
    // The status stays 2 although the last folder is listed without trouble.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "in\n");
    EXPECT_EQ(r.err,
              "tavrin-list: cannot access '': No such file or directory\n"
              "tavrin-list: cannot access '" +
                  root_ + "/missing': No such file or directory\n");
}

TEST_F(FolderList, AListThatCannotBeReadEndsTheCommand) {
    const ProgramResult missing = RunList({"--files0-from", root_ + "/no-list"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tavrin-list: cannot read the folder list '" + root_ +
                               "/no-list': No such file or directory\n");
    // On Linux a folder can be opened for reading and fails only when read, so this takes another
    // path to failure than the absent file above.
    const ProgramResult folder = RunList({"--files0-from", root_});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err,
              "tavrin-list: cannot read the folder list '" + root_ + "': Is a directory\n");
}

}  // namespace
