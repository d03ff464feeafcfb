// The filters (EntryFilter) at their edges on a real tree: kinds (links followed
// and not, a FIFO, a socket), extensions in either case, sizes of exactly N and of
// each kind of unit, times at local midnight and durations back from now; the same
// at every thread count, and sub-folders walked whether they are listed or not.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using test::LinesOf;

// 1720994400 is 2024-07-15 00:00:00 in Berlin (summer time), 1720994399 the
// second before; the rest are far from both.
constexpr char kTree[] = R"(
f a.tar.gz 5 1720994400
f big 1000001 1720994399
f empty 0 1600000000
f exact 1000 1720994400
f kilo 1024 1600000000
f photo.JPG 2000 1600000000
f .gz 7 1600000000
f .h.gz 3 1600000000
p pipe
l tofile exact
l tofolder sub
l broken nowhere
d sub 1700000000
f sub/Deep.TXT 1000 1600000000
f sub/inner.txt 100 1700000000
d sub/notes.txt 1600000000
f sub/notes.txt/x.txt 1 1600000000
)";

// A socket at `path` (bound, then closed: the entry stays).
void MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << "the test folder's path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        ADD_FAILURE() << "socket: " << std::strerror(errno);
        return;
    }
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(error);
}

struct FilterCase {
    const char* label;
    EntryFilter filter;
    std::vector<std::string> lines;  // recursive, in name order (byte order)
    bool follow = true;
    bool hidden = false;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.label; }

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, AtEveryThreadCount) {
    test::ScopedTimeZone tz("Europe/Berlin");
    test::TestTree tree(kTree);
    MakeSocket(tree.path("sock"));
    for (const char* path : {"pipe", "sock", "broken"}) tree.setTime(path, 1600000000);
    ListingRequest request;
    request.folder = tree.root();
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.sort.key = SortKey::kName;
    request.followLinks = GetParam().follow;
    request.showHidden = GetParam().hidden;
    request.filter = GetParam().filter;
    for (const int threads : {1, 2, 8}) {
        EXPECT_EQ(LinesOf(request, threads), GetParam().lines) << threads << " threads";
    }
}

EntryFilter ByType(std::initializer_list<TypeBits> bits) {
    EntryFilter filter;
    for (const TypeBits bit : bits) filter.types |= static_cast<std::uint32_t>(bit);
    return filter;
}

EntryFilter ByExtension(std::vector<std::string> extensions) {
    EntryFilter filter;
    filter.extensions = std::move(extensions);
    return filter;
}

EntryFilter BySize(std::vector<SizeBound> sizes) {
    EntryFilter filter;
    filter.sizes = std::move(sizes);
    return filter;
}

EntryFilter ByTime(std::optional<TimeBound> within, std::optional<TimeBound> before) {
    EntryFilter filter;
    filter.changedWithin = within;
    filter.changedBefore = before;
    return filter;
}

using K = SizeBound::Kind;
constexpr TimeBound kMidnight{false, 1720994400};

INSTANTIATE_TEST_SUITE_P(
    Edges, Filters,
    ::testing::Values(
        // A followed link is what it leads to; sub-folders not listed are walked.
        FilterCase{"files",
                   ByType({TypeBits::kFile}),
                   {"a.tar.gz", "big", "empty", "exact", "kilo", "photo.JPG", "tofile", "Deep.TXT",
                    "inner.txt", "x.txt"}},
        FilterCase{"folders", ByType({TypeBits::kFolder}), {"sub/", "tofolder/", "notes.txt/"}},
        // Links followed: only the one that leads nowhere is a link.
        FilterCase{"links_followed", ByType({TypeBits::kLink}), {"broken"}},
        FilterCase{"links_not_followed",
                   ByType({TypeBits::kLink}),
                   {"broken", "tofile", "tofolder"},
                   false},
        FilterCase{
            "fifo_and_socket", ByType({TypeBits::kFifo, TypeBits::kSocket}), {"pipe", "sock"}},
        FilterCase{"devices", ByType({TypeBits::kBlockDevice, TypeBits::kCharDevice}), {}},
        // In either case; folders have none; the whole of a double one.
        FilterCase{
            "extension_either_case", ByExtension({"txt"}), {"Deep.TXT", "inner.txt", "x.txt"}},
        FilterCase{"extension_double", ByExtension({"tar.gz"}), {"a.tar.gz"}},
        FilterCase{"extensions_repeated", ByExtension({"jpg", "gz"}), {"a.tar.gz", "photo.JPG"}},
        // A hidden name has one after its leading dot (".h.gz"), ".gz" none.
        FilterCase{
            "extension_of_hidden_names", ByExtension({"gz"}), {".h.gz", "a.tar.gz"}, true, true},
        FilterCase{"size_exactly", BySize({{K::kExactly, 1000}}), {"exact", "tofile", "Deep.TXT"}},
        FilterCase{"size_exactly_zero", BySize({{K::kExactly, 0}}), {"empty", "pipe", "sock"}},
        FilterCase{"size_at_least_a_kibibyte",
                   BySize({{K::kAtLeast, 1024}}),
                   {"big", "kilo", "photo.JPG"}},
        // Folders never, links by their own size when not followed or broken.
        FilterCase{"size_at_most_a_kilobyte",
                   BySize({{K::kAtMost, 1000}}),
                   {"a.tar.gz", "broken", "empty", "exact", "pipe", "sock", "tofile", "Deep.TXT",
                    "inner.txt", "x.txt"}},
        FilterCase{"size_between",
                   BySize({{K::kAtLeast, 1000}, {K::kAtMost, 1024}}),
                   {"exact", "kilo", "tofile", "Deep.TXT"}},
        FilterCase{"size_at_least_a_megabyte", BySize({{K::kAtLeast, 1000000}}), {"big"}},
        FilterCase{"size_at_least_a_mebibyte", BySize({{K::kAtLeast, 1 << 20}}), {}},
        // At midnight or after; strictly before.
        FilterCase{"changed_within_a_date",
                   ByTime(kMidnight, std::nullopt),
                   {"a.tar.gz", "exact", "tofile"}},
        FilterCase{"changed_before_a_date",
                   ByTime(std::nullopt, kMidnight),
                   {"big", "broken", "empty", "kilo", "photo.JPG", "pipe", "sock", "sub/",
                    "tofolder/", "Deep.TXT", "inner.txt", "notes.txt/", "x.txt"}},
        FilterCase{"changed_between",
                   ByTime(TimeBound{false, 1690000000}, kMidnight),
                   {"big", "sub/", "tofolder/", "inner.txt"}},
        // Every choice at once.
        FilterCase{"all_together",
                   [] {
                       EntryFilter filter = ByType({TypeBits::kFile});
                       filter.extensions = {"txt"};
                       filter.sizes = {{K::kAtMost, 999}};
                       filter.changedBefore = kMidnight;
                       return filter;
                   }(),
                   {"inner.txt", "x.txt"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Durations count back from the walk's start.
TEST(Filters, DurationsCountBackFromNow) {
    test::TestTree tree("f old 1\nf new 1\nf future 1\n");
    const std::int64_t now = std::time(nullptr);
    tree.setTime("old", now - 3 * 86400);
    tree.setTime("new", now - 86400);
    tree.setTime("future", now + 86400);
    ListingRequest request;
    request.folder = tree.root();
    request.sort.key = SortKey::kName;
    request.filter.changedWithin = TimeBound{true, 2 * 86400};
    EXPECT_EQ(LinesOf(request, 1), (std::vector<std::string>{"future", "new"}));
    request.filter.changedWithin.reset();
    request.filter.changedBefore = TimeBound{true, 2 * 86400};
    EXPECT_EQ(LinesOf(request, 1), (std::vector<std::string>{"old"}));
    // Back past the beginning of time: everything is within, nothing before.
    request.filter.changedBefore = TimeBound{true, INT64_MAX};
    EXPECT_EQ(LinesOf(request, 1), (std::vector<std::string>{}));
    request.filter.changedBefore.reset();
    request.filter.changedWithin = TimeBound{true, INT64_MAX};
    EXPECT_EQ(LinesOf(request, 1).size(), 3u);
}

// An entry that could not be examined has no size and no time: a filter by either
// never lists it; one by kind or extension still may.
TEST(Filters, EntriesNotExaminedHaveNoSizeOrTime) {
    test::ScriptedEnumeration e("f a.txt 10\nf bad.txt 10\nd dir\nf dir/c.txt 10\n");
    e.failExamine("bad.txt", EACCES);
    ListingRequest request;
    request.folder = std::string(test::ScriptedEnumeration::kRoot);
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.filter.sizes = {{K::kExactly, 10}};
    for (const int threads : {1, 2, 8}) {
        EXPECT_EQ(LinesOf(request, threads, &e), (std::vector<std::string>{"a.txt", "c.txt"}));
    }
    request.filter = {};
    request.filter.changedBefore = TimeBound{false, 1336122421};  // after the fake's times
    EXPECT_EQ(LinesOf(request, 1, &e), (std::vector<std::string>{"a.txt", "dir/", "c.txt"}));
    request.filter = {};
    request.filter.extensions = {"TXT"};
    EXPECT_EQ(LinesOf(request, 1, &e), (std::vector<std::string>{"a.txt", "bad.txt", "c.txt"}));
}

// The kinds of devices, which a test cannot make everywhere, by their mode bits.
TEST(Filters, EveryKindHasItsBit) {
    EXPECT_EQ(TypeBitOf(S_IFBLK, false), static_cast<std::uint32_t>(TypeBits::kBlockDevice));
    EXPECT_EQ(TypeBitOf(S_IFCHR, false), static_cast<std::uint32_t>(TypeBits::kCharDevice));
    EXPECT_EQ(TypeBitOf(S_IFREG, false), static_cast<std::uint32_t>(TypeBits::kFile));
    EXPECT_EQ(TypeBitOf(0, false), static_cast<std::uint32_t>(TypeBits::kFile));
    EXPECT_EQ(TypeBitOf(0, true), static_cast<std::uint32_t>(TypeBits::kFolder));
    EXPECT_EQ(TypeBitOf(S_IFLNK, false), static_cast<std::uint32_t>(TypeBits::kLink));
}

}  // namespace
}  // namespace tavrin
