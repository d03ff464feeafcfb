// Real folders without permission, walked as an unprivileged user (root reads
// everything, and the tests run as root in CI): the folder that cannot be read is
// all that is missing from the listing, named once, and the command exits 1. These
// run as nobody, so their program holds the tests' lock on that user's processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "tests/faults/FaultSupport.h"
#include "tests/support/RunnableCopy.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

constexpr std::string_view kLockedTree = R"(
d a
f a/1 3
d a/locked
f a/locked/secret 5
d a/locked/inner
f a/locked/inner/x 1
d a/open
f a/open/o 2
l a/open/link-into-locked ../locked/secret
d b
f b/2 4
f top 7
)";

const std::vector<std::string> kAlwaysListed = {"a/",         "a/1|3", "a/locked/", "a/open/",
                                                "a/open/o|2", "b/",    "b/2|4",     "top|7"};

struct LockedCase {
    const char* name;
    mode_t mode;
    std::vector<std::string> alsoListed;  // from inside the locked folder, and the link
    std::vector<Report> reports;          // relative to the tree; in any order
};

// Where the link into the locked folder cannot be followed, it is listed as a file
// with its own size, and named itself, not the folder it is in (which was read).
const LockedCase kLockedCases[] = {
    {"NoPermissionAtAll",
     0000,
     {"a/open/link-into-locked|16"},
     {{"a/locked", EACCES}, {"a/open/link-into-locked", EACCES, true}}},
    {"SearchWithoutRead", 0111, {"a/open/link-into-locked|5"}, {{"a/locked", EACCES}}},
    // Its names can be read, but nothing inside can be examined (its size is "?")
    // or entered.
    {"ReadWithoutSearch",
     0444,
     {"a/locked/secret|?", "a/locked/inner/", "a/open/link-into-locked|16"},
     // The names are kept, each entry that could not be examined named.
     {{"a/locked/secret", EACCES, true},
      {"a/locked/inner", EACCES, true},
      {"a/locked/inner", EACCES},
      {"a/open/link-into-locked", EACCES, true}}},
};

std::vector<Report> Sorted(std::vector<Report> reports) {
    std::sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) {
        return std::tie(a.folder, a.entry) < std::tie(b.folder, b.entry);
    });
    return reports;
}

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class UnreadableFolder : public testing::TestWithParam<LockedCase> {};

TEST_P(UnreadableFolder, SiblingsAndTheRestAreListedWhole) {
    const LockedCase& c = GetParam();
    test::TestTree tree(kLockedTree);
    ASSERT_EQ(chmod(tree.path("a/locked").c_str(), c.mode), 0);

    const ListingRequest request = WalkWithPathAndSize(tree.root());
    const WalkOutcome walk = WalkInChild(request, {60, true, std::nullopt});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status);

    std::vector<std::string> expected;
    for (const auto& item : kAlwaysListed) expected.push_back(ExpectedLine(tree.root(), item));
    for (const auto& item : c.alsoListed) expected.push_back(ExpectedLine(tree.root(), item));
    const auto [actual, wanted] = Comparable(walk.lines, expected);
    EXPECT_EQ(actual, wanted);
    std::vector<Report> reports;
    for (const Report& r : c.reports) reports.push_back({tree.path(r.folder), r.error, r.entry});
    EXPECT_EQ(Sorted(walk.reports), Sorted(reports));
}

INSTANTIATE_TEST_SUITE_P(Walk, UnreadableFolder, testing::ValuesIn(kLockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The command prints every other line, names the folder on stderr, and exits 1.
TEST(UnreadableFolderCommand, PrintsTheRestNamesTheFolderAndExitsOne) {
    test::TestTree tree(kLockedTree);
    ASSERT_EQ(chmod(tree.path("a/locked").c_str(), 0), 0);
    const test::RunnableCopy program(ListProgramPath());
    MemoryFile out, err;
    ProgramRun run;
    run.program = program.path();
    run.arguments = {"--show", "both", "--recursive", "--size", "--full-path", tree.root()};
    run.stdoutFd = out.fd();
    run.stderrFd = err.fd();
    run.unprivileged = true;
    const int status = RunProgram(run).status;
    EXPECT_EQ(status, 1) << DescribeStatus(status);
    // In walking order, which is the file system's.
    std::string messages;
    for (const std::string& name : tree.readdirOrder("a")) {
        if (name == "locked") {
            messages += "tavrin-list: cannot read folder '" + tree.path("a/locked") +
                        "': Permission denied\n";
        } else if (name == "open") {
            messages += "tavrin-list: cannot access '" + tree.path("a/open/link-into-locked") +
                        "': Permission denied\n";
        }
    }
    EXPECT_EQ(err.contents(), messages);

    std::vector<std::string> lines;
    const std::string text = out.contents();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> expected;
    for (const auto& item : kAlwaysListed) expected.push_back(ExpectedLine(tree.root(), item));
    expected.push_back(ExpectedLine(tree.root(), "a/open/link-into-locked|16"));
    const auto [actual, wanted] = Comparable(lines, expected);
    EXPECT_EQ(actual, wanted);
}

}  // namespace
}  // namespace tavrin::faults
