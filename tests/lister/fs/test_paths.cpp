// Path normalising, textual full paths, and resolving a typed start folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "lister/fs/Paths.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

// Used by two suites. Normalize compares `expected` as it stands, while FullPath first replaces a
// leading "$CWD" in it; `input` is passed on untouched in both.
struct PathCase {
    const char* label;
    std::string input;
    std::string expected;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of PathCase.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

// The label becomes the end of the test's name, so labels must be unique within a suite and hold
// only letters, digits and underscores.
std::string Label(const ::testing::TestParamInfo<PathCase>& info) { return info.param.label; }

class Normalize : public ::testing::TestWithParam<PathCase> {};

// Collapsing and dropping add up: "/home/a//" shrinks to "/home/a/" and then loses its last
// separator. The second check feeds the expected text back in, so for the root cases it also shows
// that an empty text stays empty.
TEST_P(Normalize, CollapsesSeparatorsAndDropsOneTrailing) {
    EXPECT_EQ(NormalizeFolderPath(GetParam().input), GetParam().expected);
    // Normalising twice changes nothing.
    EXPECT_EQ(NormalizeFolderPath(GetParam().expected), GetParam().expected);
}

// The root's only separator counts as the trailing one, so "/" and "///" give an empty text. Dot
// segments stay, since removing them is the work of FullPathOf, and a backslash is an ordinary
// byte of a name.
INSTANTIATE_TEST_SUITE_P(Cases, Normalize,
                         ::testing::Values(PathCase{"plain", "/home/a", "/home/a"},
                                           PathCase{"trailing", "/home/a/", "/home/a"},
                                           PathCase{"doubled_trailing", "/home/a//", "/home/a"},
                                           PathCase{"inner_runs", "/home///a//b", "/home/a/b"},
                                           PathCase{"leading_run", "//srv/share", "/srv/share"},
                                           PathCase{"root", "/", ""},
                                           PathCase{"root_run", "///", ""},
                                           PathCase{"relative", "a//b/", "a/b"},
                                           PathCase{"dots_kept", "./a/../b/", "./a/../b"},
                                           PathCase{"backslash_is_a_name", "a\\b\\", "a\\b\\"}),
                         Label);

// Runs each case from a known current folder.
class FullPath : public ::testing::TestWithParam<PathCase> {
  protected:
    // The old folder is saved before the first chdir, or TearDown would have no way back. The
    // current folder is read back with getcwd instead of taken from tree_.root(), because getcwd
    // gives a path free of links and the root's text may lead through one.
    void SetUp() override {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(tree_.root().c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
    }
    // Runs before the fixture's members are destroyed, so the process has left the tree by the
    // time tree_ goes. The current folder belongs to the whole process, and later tests would
    // otherwise start in this one.
    void TearDown() override { ASSERT_EQ(chdir(old_), 0); }

    // rfind with position 0 can match only at the very start, so this is a prefix test:
    // "$CWD/sub/x" becomes cwd_ followed by "/sub/x", and a "$CWD" further in would stay.
    std::string Expand(const std::string& text) {
        std::string out = text;
        const std::string key = "$CWD";
        if (out.rfind(key, 0) == 0) out.replace(0, key.size(), cwd_);
        return out;
    }

    test::TestTree tree_{"d sub\n"};
    char old_[4096];
    std::string cwd_;
};

// Most inputs name nothing that the tree holds, such as y in "sub/../y"; the result must not
// depend on what exists.
TEST_P(FullPath, ResolvesByTextAlone) {
    EXPECT_EQ(FullPathOf(GetParam().input), Expand(GetParam().expected));
}

// Separators are not normalised here: "/usr//lib" keeps its run. A dot segment takes the
// separators before it along, so "/a//." gives "/a" and "/a//../b" gives "/b", while "/a//"
// without a dot loses just one and gives "/a/". Three dots, or dots within a longer name, are
// plain names.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullPath,
    ::testing::Values(PathCase{"absolute_unchanged", "/usr/lib/x", "/usr/lib/x"},
                      PathCase{"dot_segments", "/usr/./lib/./x", "/usr/lib/x"},
                      PathCase{"dotdot_removes_name", "/usr/lib/../share/x", "/usr/share/x"},
                      PathCase{"dotdot_above_root_dropped", "/../../etc", "/etc"},
                      PathCase{"trailing_dot", "/usr/lib/.", "/usr/lib"},
                      PathCase{"trailing_dotdot", "/usr/lib/..", "/usr"},
                      PathCase{"root_dotdot", "/..", "/"}, PathCase{"root", "/", "/"},
                      PathCase{"trailing_separator_kept", "/usr/lib/", "/usr/lib/"},
                      PathCase{"repeated_separators_kept", "/usr//lib", "/usr//lib"},
                      PathCase{"dotdot_after_repeated_separator", "/a//../b", "/b"},
                      PathCase{"dot_after_repeated_separator", "/a//.", "/a"},
                      PathCase{"repeated_trailing_separator", "/a//", "/a/"},
                      PathCase{"relative_dot_after_repeat", "x//.", "$CWD/x"},
                      PathCase{"relative_joins_current", "sub/x", "$CWD/sub/x"},
                      PathCase{"relative_dot", ".", "$CWD"},
                      PathCase{"relative_dotdot", "sub/../y", "$CWD/y"},
                      PathCase{"empty_is_current", "", "$CWD"},
                      PathCase{"names_that_look_like_dots", "/a/.../..b/b..", "/a/.../..b/b.."},
                      PathCase{"hidden_names_kept", "/a/.git/x", "/a/.git/x"}),
    Label);

// Several results depend on the folder the tests were started in, so the form of the path is
// checked and not its exact text.
TEST(FullPathProperties, AlwaysAbsoluteWithoutDotSegments) {
    for (const char* input : {"../../../../../../../../..", "a/./b/../../..", "./.", "x/..",
                              "//..//.//", "/./../.", "a/b/c/../../../../d"}) {
        const std::string full = FullPathOf(input);
        ASSERT_FALSE(full.empty());
        EXPECT_EQ(full.front(), '/') << input;
        EXPECT_EQ(full.find("/./"), std::string::npos) << input;
        EXPECT_EQ(full.find("/../"), std::string::npos) << input;
        // The two searches above need a separator on both sides of the dots, so a dot segment at
        // the very end has to be looked for separately.
        EXPECT_FALSE(full.ends_with("/.") || full.ends_with("/..")) << input;
    }
}

// From the root the current folder already ends in its separator.
TEST(FullPathFromRoot, NoDoubledSeparator) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    // All three are resolved while "/" is current; the checks wait until the old folder is
    // restored.
    const std::string tmp = FullPathOf("tmp"), dot = FullPathOf("."), sub = FullPathOf("usr/lib/");
    ASSERT_EQ(chdir(old), 0);
    // Joining the current folder "/" and "tmp" with one more separator would give "//tmp".
    EXPECT_EQ(tmp, "/tmp");
    EXPECT_EQ(dot, "/");
    EXPECT_EQ(sub, "/usr/lib/");
}

// Saves and restores the current folder around a test that moves it.
class InFolder {
  public:
    // Throws because gtest's ASSERT macros cannot be used in a constructor. If either call fails
    // the process is still in its old folder, and the destructor, which does not run then, has
    // nothing to undo.
    explicit InFolder(const std::string& folder) {
        if (getcwd(old_, sizeof old_) == nullptr) throw std::runtime_error("getcwd");
        if (chdir(folder.c_str()) != 0) throw std::runtime_error("chdir " + folder);
    }
    // Nothing to do if the way back is gone: the test has failed by then anyway.
    ~InFolder() {
        if (chdir(old_) != 0) {
        }
    }
    // A copy would change back to the old folder a second time, at the end of its own life.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    char old_[4096];
};

// far/deep is a real folder so that "farlink/..", if it were resolved through the link, would end
// in an existing but different place: the mistake would show in the path, not as an error.
constexpr char kStartTree[] = R"(
d far
d far/deep
d far/deep/x
f far/deep/in-deep 1
d st
d st/dir
f st/file 3
l st/linkdir -> dir
l st/linkfile -> file
l st/dangling -> nowhere
l st/loop -> loop
)";

// `expected` is filled for most failures too: a missing folder still gives its full path beside
// ENOENT. It is empty where no path can be made from the text, as for an empty one.
struct StartCase {
    const char* label;
    std::string typed;     // "$ROOT" stands for the tree's root, "$ST" for its folder st
    std::string expected;  // the resolved path, same placeholders
    // An errno value, or 0 when the folder is found.
    int error;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

// Each case typed from the folder st of a fresh tree, which also holds
// st/farlink, a link to the absolute path of far/deep/x.
class ResolveStart : public ::testing::TestWithParam<StartCase> {
  protected:
    // Relative texts are joined to the current folder, which the system reports without links, so
    // "$ROOT" has to stand for the real path or the comparisons would fail wherever the temporary
    // folder lies behind a link. farlink is added here because its absolute target is known only
    // once the tree exists.
    void SetUp() override {
        char real[4096];
        ASSERT_NE(realpath(tree_.root().c_str(), real), nullptr);
        root_ = real;
        tree_.link("st/farlink", root_ + "/far/deep/x");
    }

    std::string Expand(std::string text) const {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"$ROOT", root_}, {"$ST", root_ + "/st"}}) {
            // Replaces every occurrence, searching from the start each time, so a value must not
            // contain its own key or the loop would not end.
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        }
        return text;
    }

    test::TestTree tree_{kStartTree};
    std::string root_;
};

TEST_P(ResolveStart, ResolvesByTextThenTestsTheFolder) {
    const StartCase& c = GetParam();
    // Destroyed at the end of the body, before the fixture's tree_, so the process is out of st by
    // then.
    InFolder in(root_ + "/st");
    const StartFolder start = ResolveStartFolder(Expand(c.typed));
    EXPECT_EQ(start.path, Expand(c.expected));
    EXPECT_EQ(start.error, c.error) << std::strerror(start.error);
    // FolderExists has to resolve by text as well: handed to the system unchanged, "file/.." would
    // fail with ENOTDIR, yet it must count as found here.
    EXPECT_EQ(FolderExists(Expand(c.typed)), c.error == 0);
}

// The 5000 separators exceed the system's limit for one path, so they must be collapsed before any
// call. The name of 300 bytes exceeds the usual limit of 255 for one name. The text with a NUL is
// built with its length of 6, since without it the string would end at "dir", an existing folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveStart,
    ::testing::Values(StartCase{"current", ".", "$ST", 0},
                      StartCase{"relative", "dir", "$ST/dir", 0},
                      StartCase{"trailing_separator", "dir/", "$ST/dir", 0},
                      StartCase{"repeated_separators", "$ROOT//st///dir//", "$ST/dir", 0},
                      StartCase{"absolute", "$ROOT/far/deep", "$ROOT/far/deep", 0},
                      StartCase{"link_followed", "linkdir", "$ST/linkdir", 0},
                      // ".." after a link takes the name before it, as cd does: the folder named
                      // is st itself, not far/deep where the link's target lies.
                      StartCase{"dotdot_after_link", "farlink/..", "$ST", 0},
                      StartCase{"dotdot_after_file", "file/..", "$ST", 0},
                      StartCase{"dotdot_after_missing", "missing/../dir", "$ST/dir", 0},
                      StartCase{"root", "/", "/", 0}, StartCase{"root_dotdot", "/../..", "/", 0},
                      StartCase{"thousands_of_separators", std::string(5000, '/'), "/", 0},
                      StartCase{"missing", "missing", "$ST/missing", ENOENT},
                      StartCase{"dangling_link", "dangling", "$ST/dangling", ENOENT},
                      StartCase{"a_file", "file", "$ST/file", ENOTDIR},
                      StartCase{"link_to_a_file", "linkfile", "$ST/linkfile", ENOTDIR},
                      StartCase{"below_a_file", "file/x", "$ST/file/x", ENOTDIR},
                      StartCase{"link_loop", "loop", "$ST/loop", ELOOP},
                      StartCase{"name_too_long", std::string(300, 'n'),
                                "$ST/" + std::string(300, 'n'), ENAMETOOLONG},
                      StartCase{"empty", "", "", ENOENT},
                      StartCase{"holds_a_nul", std::string("dir\0/x", 6), "", EINVAL}),
    [](const auto& info) { return std::string(info.param.label); });

// Past PATH_MAX: 20 folders of 250-byte names, made by descriptor.
TEST(ResolveStartLong, PathPastPathMaxIsFound) {
    test::TestTree tree;
    const std::string name(250, 'n');
    // 20 names of 250 bytes, each with a separator, make 5020 bytes below the root, more than a
    // single call accepts as a path.
    test::MakeChain(tree.root(), 20, name);
    std::string path = tree.root();
    for (int i = 0; i < 20; ++i) path += "/" + name;
    ASSERT_GT(path.size(), 4096u);
    EXPECT_TRUE(FolderExists(path));
    EXPECT_TRUE(FolderExists(path + "/"));
    // Shows that a long path is really looked up and not simply taken as existing.
    EXPECT_FALSE(FolderExists(path + "/missing"));
    // By text, ".." removes the last name, the name puts it back and the final "." falls away,
    // which leaves exactly `path`.
    const StartFolder start = ResolveStartFolder(path + "/../" + name + "/.");
    EXPECT_EQ(start.path, path);
    EXPECT_EQ(start.error, 0);
}

// Once the current folder is removed, the system can no longer name it. Even "../kept" is refused,
// although kept still exists next to the removed folder.
TEST(ResolveStartDeletedCurrentFolder, RelativeTextsCannotBeResolved) {
    test::TestTree tree("d gone\nd kept\n");
    // Declared after the tree, so it is destroyed first and the process returns to its old folder
    // before the tree goes.
    InFolder in(tree.path("gone"));
    ASSERT_EQ(rmdir(tree.path("gone").c_str()), 0);
    for (const char* typed : {".", "x", "../kept"}) {
        const StartFolder start = ResolveStartFolder(typed);
        EXPECT_EQ(start.error, kCurrentFolderUnknown) << typed;
        EXPECT_EQ(start.path, "") << typed;  // nothing built on a guess
    }
    // An absolute text needs no current folder.
    const StartFolder kept = ResolveStartFolder(tree.path("kept"));
    EXPECT_EQ(kept.error, 0);
    EXPECT_EQ(kept.path, tree.path("kept"));
}

// Searching a folder needs permission; reading the folder at the end does not (the
// walk reports that one). Run as nobody, since root may search anything.
TEST(ResolveStartPermissions, SearchPermissionOnTheWay) {
    // Looking up closed/inner needs search permission on closed, which mode 0700 leaves to the
    // owner. Finding closed or unreadable themselves needs it only on the folders above them, so
    // their own modes do not matter.
    test::TestTree tree("d closed\nd closed/inner\nd unreadable\n");
    ASSERT_EQ(chmod(tree.path("closed").c_str(), 0700), 0);
    ASSERT_EQ(chmod(tree.path("unreadable").c_str(), 0), 0);
    struct {
        std::string typed;
        int error;
    } cases[] = {
        {tree.path("closed/inner"), EACCES},
        {tree.path("closed/inner/.."), 0},  // by text: closed itself, which is found
        {tree.path("unreadable"), 0},
        {tree.path("closed"), 0},
    };
    for (const auto& c : cases) {
        // Only the resolving runs without privileges; the tree and its modes were made before with
        // the test's own rights. The error comes back as the call's result and is compared out
        // here.
        const int status = test::RunUnprivileged([&] { return ResolveStartFolder(c.typed).error; });
        EXPECT_EQ(status, c.error) << c.typed;
    }
}

}  // namespace
}  // namespace tavrin
