// The folder reader on its own, over the scripted file system: every way of reading
// a folder (streamed in chunks of any size; held, with the details read with the
// names or examined after them) gives the same lines, the same failures at the same
// places among them, and the same sub-folders to walk; sorted, in name order.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "lister/read/FolderReader.h"
#include "lister/walk/WalkRules.h"
#include "tests/support/ScriptedEnumeration.h"

namespace tavrin::detail {
namespace {

using test::ScriptedEnumeration;

constexpr std::string_view kTree = R"(
d top
f top/b 7
l top/link-into-locked locked
f top/a 5
d top/sub
f top/c 3
d locked
)";

// What a read of "top" gave: its lines and failures as the writer gives them, one
// after another, and its sub-folders to walk.
struct Read {
    std::vector<std::string> given;  // "line ..." and "failure NAME ERRNO"
    std::vector<std::string> subFolders;
    int error = 0;
    friend bool operator==(const Read&, const Read&) = default;
};

void PrintTo(const Read& read, std::ostream* os) {
    for (const std::string& given : read.given) *os << "[" << given << "] ";
    *os << "sub-folders:";
    for (const std::string& name : read.subFolders) *os << " " << name;
    *os << " error " << read.error;
}

void Give(const FolderChunk& chunk, Read& read) {
    std::size_t at = 0;
    std::size_t line = 0;
    auto failure = chunk.failures.begin();
    for (;;) {
        for (; failure != chunk.failures.end() && failure->beforeLine == line; ++failure) {
            read.given.push_back("failure " + failure->name + " " + std::to_string(failure->error));
        }
        if (line == chunk.lines.count()) break;
        read.given.push_back("line " + std::string(chunk.lines.next(at)));
        ++line;
    }
    EXPECT_EQ(failure, chunk.failures.end()) << "a failure after the chunk's last line";
    EXPECT_EQ(at, chunk.lines.bytes());
}

class FolderReading {
  public:
    explicit FolderReading(const ListingRequest& request) : fake_(kTree) {
        FolderIdentity root;
        const int handle = fake_.openFolder(EntryEnumeration::kCurrentFolder,
                                            std::string(ScriptedEnumeration::kRoot), root);
        fake_.closeFolder(handle);
        rules_.emplace(request, root);
        fake_.failExamine("top/b", EACCES);
        fake_.failExamine("top/link-into-locked", EACCES);
    }

    ScriptedEnumeration& fake() { return fake_; }

    Read Streamed(std::size_t most) {
        FolderReader reader(*rules_);
        Read read;
        const int handle = Open(reader);
        EXPECT_EQ(reader.startStream(fake_, handle), 0);
        FolderChunk chunk;
        while (reader.streamChunk(fake_, chunk, read.subFolders, most)) {
            EXPECT_LE(chunk.lines.count(), most);
            Give(chunk, read);
        }
        read.error = reader.endStream(fake_);
        fake_.closeFolder(handle);
        return read;
    }

    Read Held(FolderReader::Details details) {
        FolderReader reader(*rules_);
        Read read;
        const int handle = Open(reader);
        read.error = reader.readAll(fake_, handle, details, [] { return true; });
        EXPECT_FALSE(reader.cut());
        reader.order();
        FolderChunk chunk;
        for (std::size_t i = 0; i < reader.chunks(); ++i) {
            EXPECT_TRUE(reader.makeChunk(fake_, i, chunk, [] { return true; }));
            Give(chunk, read);
        }
        for (const std::uint32_t place : reader.subFolders()) {
            if (!reader.gone(place)) read.subFolders.emplace_back(reader.nameAt(place));
        }
        fake_.closeFolder(handle);
        return read;
    }

  private:
    int Open(FolderReader& reader) {
        const std::string path = std::string(ScriptedEnumeration::kRoot) + "/top";
        FolderIdentity id;
        const int handle = fake_.openFolder(EntryEnumeration::kCurrentFolder, path, id);
        EXPECT_GE(handle, 0);
        reader.begin(path, 1);
        return handle;
    }

    ScriptedEnumeration fake_;
    std::optional<WalkRules> rules_;
};

ListingRequest Request() {
    ListingRequest request;
    request.folder = std::string(ScriptedEnumeration::kRoot) + "/top";
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    return request;
}

struct ReaderCase {
    const char* label;
    void (*ask)(ListingRequest&);
    Read expected;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.label; }

const ReaderCase kCases[] = {
    {"names_only",
     [](ListingRequest&) {},
     {{"line b", "failure link-into-locked 13", "line link-into-locked", "line a", "line sub/",
       "line c"},
      {"sub"}}},
    {"sizes",
     [](ListingRequest& r) { SwitchColumn(r.columns, Column::kSize, true); },
     {{"failure b 13", "line b\t?", "failure link-into-locked 13", "line link-into-locked\t?",
       "line a\t5", "line sub/\t-", "line c\t3"},
      {"sub"}}},
    {"sizes_in_name_order",
     [](ListingRequest& r) {
         SwitchColumn(r.columns, Column::kSize, true);
         r.sort.key = SortKey::kName;
     },
     {{"line a\t5", "failure b 13", "line b\t?", "line c\t3", "failure link-into-locked 13",
       "line link-into-locked\t?", "line sub/\t-"},
      {"sub"}}},
    // A failure is told whether its entry is shown or not, unless it is excluded.
    {"files_only_without_b",
     [](ListingRequest& r) {
         SwitchColumn(r.columns, Column::kSize, true);
         r.show = kShowFiles;
         r.excludePatterns = {{"b", false}};
     },
     {{"failure link-into-locked 13", "line link-into-locked\t?", "line a\t5", "line c\t3"},
      {"sub"}}},
    {"folders_only_with_the_full_path",
     [](ListingRequest& r) {
         r.columns = ColumnsOf({true, true, false});
         r.show = kShowFolders;
     },
     {{"failure b 13", "failure link-into-locked 13", "line sub/\t/fake/top/sub\t-"}, {"sub"}}},
};

class EveryWay : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(EveryWay, GivesTheSameLinesFailuresAndSubFolders) {
    ListingRequest request = Request();
    GetParam().ask(request);
    FolderReading reading(request);
    EXPECT_EQ(reading.Held(FolderReader::Details::kWhileReading), GetParam().expected);
    EXPECT_EQ(reading.Held(FolderReader::Details::kAfterReading), GetParam().expected);
    if (!request.sort.sorts()) {
        for (const std::size_t most : {1, 2, 32}) {
            EXPECT_EQ(reading.Streamed(most), GetParam().expected) << "chunks of " << most;
        }
    }
    EXPECT_EQ(reading.fake().openHandles(), 0);
    EXPECT_EQ(reading.fake().misuses(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Requests, EveryWay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Entries examined after their names were read may have gone meanwhile: no line,
// no failure, and a sub-folder among them is not walked.
TEST(FolderReader, EntriesGoneBeforeTheyAreExaminedAreLeftOut) {
    ListingRequest request = Request();
    SwitchColumn(request.columns, Column::kSize, true);
    FolderReading reading(request);
    reading.fake().vanishBeforeExamined("top/c");
    reading.fake().vanishBeforeExamined("top/sub");
    reading.fake().vanishBeforeExamined("top/b");
    EXPECT_EQ(reading.Held(FolderReader::Details::kAfterReading),
              (Read{{"failure link-into-locked 13", "line link-into-locked\t?", "line a\t5"}, {}}));
}

// A big folder's entries are made in chunks of kExamineChunk, which threads may
// take in any order; given in order, they are the folder's lines in order.
TEST(FolderReader, ChunksMadeOutOfOrderGiveTheLinesInOrder) {
    std::string tree = "d top\n";
    for (int i = 0; i < 100; ++i)
        tree += "f top/f" + std::to_string(i) + " " + std::to_string(i) + "\n";
    ScriptedEnumeration fake(tree);
    FolderIdentity root;
    fake.closeFolder(fake.openFolder(EntryEnumeration::kCurrentFolder,
                                     std::string(ScriptedEnumeration::kRoot), root));
    ListingRequest request = Request();
    SwitchColumn(request.columns, Column::kSize, true);
    const WalkRules rules(request, root);
    FolderReader reader(rules);
    FolderIdentity id;
    const int handle = fake.openFolder(EntryEnumeration::kCurrentFolder, "/fake/top", id);
    reader.begin("/fake/top", 1);
    ASSERT_EQ(
        reader.readAll(fake, handle, FolderReader::Details::kAfterReading, [] { return true; }), 0);
    reader.order();
    ASSERT_EQ(reader.chunks(), (100 + kExamineChunk - 1) / kExamineChunk);
    std::vector<FolderChunk> chunks(reader.chunks());
    for (std::size_t i = chunks.size(); i-- > 0;) {
        ASSERT_TRUE(reader.makeChunk(fake, i, chunks[i], [] { return true; }));
    }
    Read read;
    for (const FolderChunk& chunk : chunks) Give(chunk, read);
    ASSERT_EQ(read.given.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(read.given[i], "line f" + std::to_string(i) + "\t" + std::to_string(i));
    }
    EXPECT_EQ(fake.examined(), 100);
    fake.closeFolder(handle);
}

// A read told to stop gives nothing more and says it was cut.
TEST(FolderReader, ReadEndedByItsCallerIsCut) {
    ListingRequest request = Request();
    FolderReading reading(request);
    ScriptedEnumeration& fake = reading.fake();
    FolderIdentity root;
    fake.closeFolder(fake.openFolder(EntryEnumeration::kCurrentFolder,
                                     std::string(ScriptedEnumeration::kRoot), root));
    const WalkRules rules(request, root);
    FolderReader reader(rules);
    FolderIdentity id;
    const int handle = fake.openFolder(EntryEnumeration::kCurrentFolder, "/fake/top", id);
    reader.begin("/fake/top", 1);
    int asked = 0;
    reader.readAll(fake, handle, FolderReader::Details::kAfterReading,
                   [&asked] { return ++asked < 3; });
    EXPECT_TRUE(reader.cut());
    EXPECT_EQ(reader.entriesRead(), 2u);
    EXPECT_FALSE(fake.reading()) << "the read is closed";
    fake.closeFolder(handle);
    EXPECT_EQ(fake.misuses(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrin::detail
