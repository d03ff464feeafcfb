// Path normalising, textual full paths and the folder-existence test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "lister/Paths.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

struct PathCase {
    const char* label;
    std::string input;
    std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

std::string Label(const ::testing::TestParamInfo<PathCase>& info) { return info.param.label; }

class Normalize : public ::testing::TestWithParam<PathCase> {};

TEST_P(Normalize, CollapsesSeparatorsAndDropsOneTrailing) {
    EXPECT_EQ(NormalizeFolderPath(GetParam().input), GetParam().expected);
    // Normalising twice changes nothing.
    EXPECT_EQ(NormalizeFolderPath(GetParam().expected), GetParam().expected);
}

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
    void SetUp() override {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(tree_.root().c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
    }
    void TearDown() override { ASSERT_EQ(chdir(old_), 0); }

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

TEST_P(FullPath, ResolvesByTextAlone) {
    EXPECT_EQ(FullPathOf(GetParam().input), Expand(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullPath,
    ::testing::Values(PathCase{"absolute_unchanged", "/usr/lib/x", "/usr/lib/x"},
                      PathCase{"dot_segments", "/usr/./lib/./x", "/usr/lib/x"},
                      PathCase{"dotdot_removes_name", "/usr/lib/../share/x", "/usr/share/x"},
                      PathCase{"dotdot_above_root_dropped", "/../../etc", "/etc"},
                      PathCase{"trailing_dot", "/usr/lib/.", "/usr/lib"},
                      PathCase{"trailing_dotdot", "/usr/lib/..", "/usr"},
                      PathCase{"root_dotdot", "/..", "/"},
                      PathCase{"root", "/", "/"},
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

TEST(FullPathProperties, AlwaysAbsoluteWithoutDotSegments) {
    for (const char* input : {"../../../../../../../../..", "a/./b/../../..", "./.", "x/..",
                              "//..//.//", "/./../.", "a/b/c/../../../../d"}) {
        const std::string full = FullPathOf(input);
        ASSERT_FALSE(full.empty());
        EXPECT_EQ(full.front(), '/') << input;
        EXPECT_EQ(full.find("/./"), std::string::npos) << input;
        EXPECT_EQ(full.find("/../"), std::string::npos) << input;
        EXPECT_FALSE(full.ends_with("/.") || full.ends_with("/..")) << input;
    }
}

TEST(FolderExistsTest, OnlyForExistingFolders) {
    test::TestTree tree(R"(
d dir
f file 3
l linkdir -> dir
l linkfile -> file
l dangling -> nowhere
)");
    struct {
        std::string path;
        bool expected;
    } cases[] = {
        {tree.path("dir"), true},
        {tree.path("dir") + "/", true},
        {tree.path("file"), false},
        {tree.path("file") + "/", false},
        {tree.path("linkdir"), true},  // links are followed
        {tree.path("linkfile"), false},
        {tree.path("dangling"), false},
        {tree.path("missing"), false},
        {"", false},
        {"/", true},
        {tree.path("dir") + std::string(1, '\0') + "/x", false},
        {std::string("/\0", 2), false},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderExists(c.path), c.expected) << c.path;
}

TEST(FolderExistsTest, RelativeToCurrentFolder) {
    test::TestTree tree("d inner\n");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    EXPECT_TRUE(FolderExists("inner"));
    EXPECT_TRUE(FolderExists("inner/"));
    EXPECT_TRUE(FolderExists("."));
    EXPECT_FALSE(FolderExists("nothing"));
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
}  // namespace tavrin
