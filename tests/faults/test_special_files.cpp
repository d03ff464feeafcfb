// FIFOs, sockets and devices are listed as files and never opened (opening a FIFO
// with no writer would wait for ever), and walks of the system's own odd folders
// end without a crash.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "lister/fs/Paths.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

// A tree with one of each kind; devices only where this process may make them.
class SpecialFiles : public testing::Test {
  protected:
    void SetUp() override {
        tree_.build(
            "p fifo\nf plain 3\nl tofifo fifo\nl tonull /dev/null\nd sub\np sub/deep-fifo\n");
        items_ = {"fifo|0", "plain|3", "tofifo|0", "tonull|0", "sub/", "sub/deep-fifo|0"};

        const OwnedFd s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_GE(s.get(), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = tree_.path("sock");
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        items_.emplace_back("sock|0");

        if (mknod(tree_.path("chardev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
            items_.emplace_back("chardev|0");
        }
        if (mknod(tree_.path("blockdev").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) {
            items_.emplace_back("blockdev|0");
        }
    }

    ListingRequest Request(bool columns) const {
        ListingRequest request = WalkWithPathAndSize(tree_.root());
        if (!columns) request.columns = {};
        return request;
    }

    test::TestTree tree_;
    std::vector<std::string> items_;
};

TEST_F(SpecialFiles, ListedAsFilesWithTheirSizes) {
    const WalkOutcome walk = WalkInChild(Request(true), {30, false, std::nullopt});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    std::vector<std::string> expected;
    for (const auto& item : items_) expected.push_back(ExpectedLine(tree_.root(), item));
    const auto [actual, wanted] = Comparable(walk.lines, expected);
    EXPECT_EQ(actual, wanted);
    EXPECT_EQ(walk.reports, std::vector<Report>{});
}

// Names only: the kind comes from the folder read alone, still never a folder.
TEST_F(SpecialFiles, ListedAsFilesByNameAlone) {
    const WalkOutcome walk = WalkInChild(Request(false), {30, false, std::nullopt});
    ASSERT_EQ(walk.status, 0) << DescribeStatus(walk.status) << "\n" << walk.diagnostics;
    std::vector<std::string> expected;
    for (const auto& item : items_) {
        std::string path = item.substr(0, item.find('|'));
        const std::size_t slash = path.rfind('/', path.size() - 2);
        expected.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> actual = walk.lines;
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

// ---------------------------------------------------------------------------
// Walks of /dev, /sys and /proc: full of devices, odd sizes, entries that vanish
// while read and links back up. Each must end, unharmed. Each walk keeps to the
// kernel's own file system there (-x): what the machine mounts below it (/dev/shm,
// cgroups, a FUSE program's folder) is the rest of the machine's, and a mount whose
// program does not answer would hold the walk. /proc's links lead to what every
// process holds (its root, its folders, its open files), anywhere on the machine,
// so there they are listed as links, not followed.

struct SystemFolderCase {
    const char* name;
    const char* folder;
    const char* mustList;  // the start of a line that must be there
    bool followLinks;
    unsigned watchdogSeconds;
};

const SystemFolderCase kSystemFolders[] = {
    {"Dev", "/dev", "null\t/dev/null\t0\t", true, 60},
    {"Sys", "/sys", "kernel/\t/sys/kernel\t-\t", true, 120},
    {"Proc", "/proc", "sys/\t/proc/sys\t-\t", false, 240},
};

void PrintTo(const SystemFolderCase& c, std::ostream* os) { *os << c.name; }

class SystemFolder : public testing::TestWithParam<SystemFolderCase> {};

TEST_P(SystemFolder, WalkEnds) {
    const SystemFolderCase& c = GetParam();
    if (!FolderExists(c.folder)) GTEST_SKIP() << c.folder << " does not exist here";
    const ChildOutcome child = RunInChild({c.watchdogSeconds, false, std::nullopt}, [&](int fd) {
        // Counts instead of keeping: /proc alone can give millions of lines.
        class CheckingSink final : public LineSink {
          public:
            explicit CheckingSink(std::string_view mustList) : mustList_(mustList) {}
            void append(std::string_view line) override {
                ++lines;
                if (SplitFields(line).size() != 4) ++malformed;
                if (line.substr(0, mustList_.size()) == mustList_) found = true;
            }
            std::size_t lines = 0, malformed = 0;
            bool found = false;

          private:
            std::string_view mustList_;
        };
        class CountingObserver final : public WalkObserver {
          public:
            void cannotRead(std::string_view, int) override { ++count; }
            void cannotExamine(std::string_view, int) override { ++count; }
            std::size_t count = 0;
        };
        ListingRequest request;
        request.folder = c.folder;
        request.show = kShowFilesAndFolders;
        request.scanSubFolders = true;
        request.columns = ColumnsOf({true, true, true});
        request.oneFileSystem = true;
        request.followLinks = c.followLinks;
        CheckingSink sink(c.mustList);
        CountingObserver observer;
        ListFolder(request, sink, {.observer = &observer});
        WriteAll(fd, std::to_string(sink.lines) + " " + std::to_string(sink.malformed) + " " +
                         (sink.found ? "found" : "missing") + " " + std::to_string(observer.count));
    });
    ASSERT_EQ(child.status, 0) << DescribeStatus(child.status) << ": " << child.output;
    std::size_t lines = 0, malformed = 0, unreadable = 0;
    char found[16] = {};
    ASSERT_EQ(std::sscanf(child.output.c_str(), "%zu %zu %15s %zu", &lines, &malformed, found,
                          &unreadable),
              4)
        << child.output;
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(malformed, 0u) << "lines without exactly four fields";
    EXPECT_STREQ(found, "found") << "no line starting " << testing::PrintToString(c.mustList);
    RecordProperty("lines", static_cast<int>(lines));
    RecordProperty("unreadable", static_cast<int>(unreadable));
}

INSTANTIATE_TEST_SUITE_P(Walk, SystemFolder, testing::ValuesIn(kSystemFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::faults
