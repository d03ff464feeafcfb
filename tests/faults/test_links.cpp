// Symbolic links: loops end, broken links are listed as files, and a folder
// reached by several ways is listed on each way but walked once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

struct LinkCase {
    const char* name;
    const char* tree;
    const char* start;                // the listed folder, relative to the tree
    std::vector<std::string> listed;  // each listed exactly once (relative to start)
    // Content reached by several ways: of each group exactly one line is listed,
    // whichever way the file system's order walks first.
    std::vector<std::vector<std::string>> oneOf;
};

const LinkCase kCases[] = {
    {"LoopToParent", "d x\nf x/a 1\nl x/up ..\n", "", {"x/", "x/a|1", "x/up/"}, {}},
    {"LoopToAncestorFromDeep",
     "d x\nd x/y\nd x/y/z\nf x/y/z/a 1\nl x/y/z/top ../..\n",
     "",
     {"x/", "x/y/", "x/y/z/", "x/y/z/a|1", "x/y/z/top/"},
     {}},
    {"LoopToTheListedFolder",
     "d x\nd x/y\nl x/y/home ../..\n",
     "",
     {"x/", "x/y/", "x/y/home/"},
     {}},
    // A link that cannot be resolved is listed as a file with its own size (the
    // length of the text it holds).
    {"SelfLoop", "l self self\nf a 1\n", "", {"self|4", "a|1"}, {}},
    {"MutualLoop", "l p q\nl q p\n", "", {"p|1", "q|1"}, {}},
    {"Dangling", "l gone nowhere\nf a 1\n", "", {"gone|7", "a|1"}, {}},
    {"DanglingIntoMissingFolders", "l gone missing/deeper/file\n", "", {"gone|19"}, {}},
    {"TwoLinksToOneFolder",
     "d shared\nf shared/s1 5\nd x\nl x/one ../shared\nl x/two ../shared\n",
     "",
     {"shared/", "x/", "x/one/", "x/two/"},
     {{"shared/s1|5", "x/one/s1|5", "x/two/s1|5"}}},
    {"ChainOfLinks",
     "d real\nf real/r 2\nl hop1 hop2\nl hop2 real\n",
     "",
     {"real/", "hop1/", "hop2/"},
     {{"real/r|2", "hop1/r|2", "hop2/r|2"}}},
    {"SiblingsLinkedBothWays",
     "d a\nd b\nf a/fa 1\nf b/fb 2\nl a/tob ../b\nl b/toa ../a\n",
     "",
     {"a/", "b/"},
     {{"a/fa|1", "b/toa/fa|1"},
      {"b/fb|2", "a/tob/fb|2"},
      {"a/tob/", "b/toa/tob/"},
      {"b/toa/", "a/tob/toa/"}}},
    // Leaving the listed folder by a link, and coming back into it by another.
    {"OutAndBackIn",
     "d in\nd out\nf out/o 3\nd out/sub\nf out/sub/s 4\nl in/ext ../out\nl out/sub/back ../../in\n",
     "in",
     {"ext/", "ext/o|3", "ext/sub/", "ext/sub/s|4", "ext/sub/back/"},
     {}},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class Links : public testing::TestWithParam<LinkCase> {};

TEST_P(Links, EveryLinkListedEveryFolderWalkedOnce) {
    const LinkCase& c = GetParam();
    test::TestTree tree(c.tree);
    const std::string start = tree.path(c.start);
    const ListingRequest request = WalkWithPathAndSize(start);
    const WalkOutcome walk = WalkInChild(request, {30, false, std::nullopt});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    EXPECT_EQ(walk.reports, std::vector<Report>{});

    std::map<std::string, int> seen;
    for (const std::string& line : walk.lines) ++seen[line];
    std::set<std::string> known;
    for (const auto& item : c.listed) {
        const std::string line = ExpectedLine(start, item);
        known.insert(line);
        EXPECT_EQ(seen[line], 1) << "not listed once: " << line;
    }
    for (const auto& group : c.oneOf) {
        int count = 0;
        for (const auto& item : group) {
            const std::string line = ExpectedLine(start, item);
            known.insert(line);
            count += seen[line];
        }
        EXPECT_EQ(count, 1) << "content reached by several ways listed " << count
                            << " times: " << testing::PrintToString(group);
    }
    for (const std::string& line : walk.lines) EXPECT_TRUE(known.count(line)) << "extra: " << line;
    EXPECT_EQ(walk.lines.size(), c.listed.size() + c.oneOf.size());
}

INSTANTIATE_TEST_SUITE_P(Walk, Links, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::faults
