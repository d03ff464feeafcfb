// One folder with a million entries: every entry listed exactly once, whatever
// is asked for, by the walker and by the command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TestTree.h"

namespace tavrin::faults {
namespace {

constexpr int kFiles = 1000000;
constexpr int kFolders = 10;

// "f0000000".."f0999999" -> 0..999999; -1 for anything else.
int FileNumber(std::string_view name) {
    if (name.size() != 8 || name[0] != 'f') return -1;
    int n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n < kFiles ? n : -1;
}

bool IsDateText(std::string_view text) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

// Checks every line on the fly and keeps one bit per file.
class CheckingSink final : public LineSink {
  public:
    CheckingSink(std::string folder, ListingColumns columns)
        : folder_(std::move(folder)), columns_(columns), seen_(kFiles, false) {}

    void append(std::string_view line) override {
        const auto fields = SplitFields(line);
        const std::size_t wanted = 1 + columns_.fullPath + columns_.size + columns_.date;
        if (fields.size() != wanted) return fault("fields", line);
        const std::string_view name = fields[0];
        std::size_t at = 1;
        if (name.size() == 3 && name[0] == 'd' && name[2] == '/') {  // "d0/".."d9/"
            ++folders;
            if (columns_.fullPath &&
                fields[at++] != folder_ + "/" + std::string(name.substr(0, 2))) {
                return fault("folder path", line);
            }
            if (columns_.size && fields[at++] != "-") return fault("folder size", line);
            return;
        }
        if (name == "inside") {
            ++inside;
            return;
        }
        const int n = FileNumber(name);
        if (n < 0) return fault("name", line);
        if (seen_[n]) return fault("twice", line);
        seen_[n] = true;
        ++files;
        if (columns_.fullPath && fields[at++] != folder_ + "/" + std::string(name)) {
            return fault("path", line);
        }
        if (columns_.size && fields[at++] != "0") return fault("size", line);
        if (columns_.date && !IsDateText(fields[at++])) return fault("date", line);
    }

    std::string Summary() const {
        char text[512];
        std::snprintf(text, sizeof text, "%ld %ld %ld %ld", files, folders, inside, faults);
        return text + (firstFault.empty() ? std::string() : " " + firstFault);
    }

    long files = 0, folders = 0, inside = 0, faults = 0;
    std::string firstFault;

  private:
    void fault(const char* what, std::string_view line) {
        if (faults++ == 0) firstFault = std::string(what) + ": " + std::string(line.substr(0, 200));
    }

    std::string folder_;
    ListingColumns columns_;
    std::vector<bool> seen_;
};

class BigFolder : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        tree_ = new test::TestTree;
        tree_->folder("big");
        const OwnedFd folder(open(tree_->path("big").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(folder.get(), 0);
        char name[16];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "f%07d", i);
            ASSERT_EQ(mknodat(folder.get(), name, S_IFREG | 0644, 0), 0) << std::strerror(errno);
        }
        for (int i = 0; i < kFolders; ++i) {
            const std::string folder = "big/d" + std::to_string(i);
            tree_->folder(folder);
            tree_->file(folder + "/inside", 1);
        }
    }
    static void TearDownTestSuite() { delete tree_; }
    static test::TestTree* tree_;
};

test::TestTree* BigFolder::tree_ = nullptr;

struct BigCase {
    const char* name;
    ShowMode show;
    bool scan;
    ListingColumns columns;
    long files, folders, inside;
};

// One test with named rows, the command last: making the folder costs far more
// than walking it.
TEST_F(BigFolder, EveryEntryListedOnce) {
    const BigCase cases[] = {
        {"NamesOnly", kShowFiles, false, {}, kFiles, 0, 0},
        {"AllColumnsWithSubFolders",
         kShowFilesAndFolders,
         true,
         {true, true, true},
         kFiles,
         kFolders,
         kFolders},
        {"FoldersOnly", kShowFolders, true, {}, 0, kFolders, 0},
        {"NothingShownStillWalks", kShowNothing, true, {true, true, true}, 0, 0, 0},
    };
    const std::string folder = tree_->path("big");
    for (const BigCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome child = RunInChild({240, false, std::nullopt}, [&](int fd) {
            ListingRequest request;
            request.folder = folder;
            request.show = c.show;
            request.scanSubFolders = c.scan;
            request.columns = ColumnsOf(c.columns);
            CheckingSink sink(folder, c.columns);
            RecordingObserver observer;
            ListFolder(request, sink, {.observer = &observer});
            WriteAll(fd, std::to_string(observer.reports.size()) + " " + sink.Summary());
        });
        ASSERT_EQ(child.status, 0) << DescribeStatus(child.status) << ": " << child.output;
        long reports = -1, files = -1, folders = -1, inside = -1, faults = -1;
        ASSERT_EQ(std::sscanf(child.output.c_str(), "%ld %ld %ld %ld %ld", &reports, &files,
                              &folders, &inside, &faults),
                  5)
            << child.output;
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(faults, 0) << child.output;
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(folders, c.folders);
        EXPECT_EQ(inside, c.inside);
    }

    SCOPED_TRACE("Command");
    MemoryFile out, err;
    ProgramRun run = ListRun({"--size", tree_->path("big")});
    run.stdoutFd = out.fd();
    run.stderrFd = err.fd();
    const int status = RunProgram(run).waitStatus;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(err.contents(), "");
    const std::string text = out.contents();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    CheckingSink check(tree_->path("big"), {false, true, false});
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        check.append(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(check.faults, 0) << check.firstFault;
    EXPECT_EQ(check.files, kFiles);
}

}  // namespace
}  // namespace tavrin::faults
