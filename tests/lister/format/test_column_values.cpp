// The values of the columns: sizes in the ls -h and ls --si forms, times in every
// style, types, permissions, extensions, names of ids, and "?" for what an entry
// that could not be examined does not have.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "lister/format/ColumnValues.h"
#include "lister/format/IdNames.h"
#include "lister/format/RecordFormat.h"
#include "lister/time/TimeText.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

// One size with the text expected in each form. The texts are compared whole, so the letter's case
// counts too: the binary form writes a capital K and the SI form a small k.
struct SizeCase {
    std::int64_t size;
    const char* binary;  // ls -h (GNU coreutils 9.1, checked on sparse files)
    const char* si;      // ls --si
};

TEST(ScaledSize, AsLsWritesIt) {
    // The rows sit on both sides of each point where the form changes. A scaled number is rounded
    // up, with one decimal below ten and none from ten on: 1025 / 1024 is just over 1.0 and gives
    // 1.1K, while 10239 / 1024 is 9.999, rounds up to ten and so gives 10K, not 10.0K. Rounding
    // can also carry into the next unit: 1048575 is 1023.999K, which would be 1024K and is written
    // 1.0M. The last row is the largest 64-bit value.
    const SizeCase cases[] = {
        {0, "0", "0"},
        {1, "1", "1"},
        {999, "999", "999"},
        {1000, "1000", "1.0k"},
        {1023, "1023", "1.1k"},
        {1024, "1.0K", "1.1k"},
        {1025, "1.1K", "1.1k"},
        {1536, "1.5K", "1.6k"},
        {9999, "9.8K", "10k"},
        {10000, "9.8K", "10k"},
        {10239, "10K", "11k"},
        {10240, "10K", "11k"},
        {10241, "11K", "11k"},
        {99999, "98K", "100k"},
        {102400, "100K", "103k"},
        {999999, "977K", "1.0M"},
        {1000000, "977K", "1.0M"},
        {1048575, "1.0M", "1.1M"},
        {1048576, "1.0M", "1.1M"},
        {1572864, "1.5M", "1.6M"},
        {5000000000, "4.7G", "5.0G"},
        {1099511627776, "1.0T", "1.1T"},
        {999999999999999999, "889P", "1.0E"},
        {1000000000000000000, "889P", "1.0E"},
        {1152921504606846975, "1.0E", "1.2E"},
        {1152921504606846976, "1.0E", "1.2E"},
        {9223372036854775000, "8.0E", "9.3E"},
        {9223372036854775807, "8.0E", "9.3E"},
    };
    for (const SizeCase& c : cases) {
        std::string binary, si;
        AppendScaledSize(binary, c.size, 1024, ".");
        AppendScaledSize(si, c.size, 1000, ".");
        EXPECT_EQ(binary, c.binary) << c.size;
        EXPECT_EQ(si, c.si) << c.size;
    }
    std::string comma;
    // 1536 / 1024 is exactly 1.5, so no rounding enters and the comma is the one difference from
    // the 1.5K of the table.
    AppendScaledSize(comma, 1536, 1024, ",");
    EXPECT_EQ(comma, "1,5K") << "the locale's decimal point, as ls";
}

TEST(Extension, TextAfterTheLastDotNotCountingALeadingOne) {
    // A dot in first place does not start an extension, but a second one does: ".bashrc" has none
    // and "..foo" has "foo". A name that ends in a dot has an empty extension; "a.b." does not
    // fall back to "b". Control bytes come back raw, since escaping is left to the record.
    const std::pair<const char*, const char*> cases[] = {
        {"archive.tar.gz", "gz"}, {".bashrc", ""},      {"a.", ""}, {"README", ""},
        {"photo.JPG", "JPG"},     {"..foo", "foo"},     {".", ""},  {"a.b.", ""},
        {".config.old", "old"},   {"x\t.y\nz", "y\nz"}, {"", ""},
    };
    for (const auto& [name, extension] : cases) EXPECT_EQ(ExtensionOf(name), extension) << name;
}

TEST(Permissions, AsLsLongWritesThem) {
    // The set-id and sticky bits share the place of the execute bit: a small letter when execute
    // is set as well, a capital when it is not. So 04755 gives rws and 04644 gives rwS for the
    // owner. A mode without type bits starts with "?".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {S_IFREG | 0644, "-rw-r--r--"},  {S_IFDIR | 0750, "drwxr-x---"},
        {S_IFLNK | 0777, "lrwxrwxrwx"},  {S_IFIFO | 0600, "prw-------"},
        {S_IFSOCK | 0755, "srwxr-xr-x"}, {S_IFCHR | 0620, "crw--w----"},
        {S_IFBLK | 0660, "brw-rw----"},  {S_IFREG | 04755, "-rwsr-xr-x"},
        {S_IFREG | 04644, "-rwSr--r--"}, {S_IFREG | 02755, "-rwxr-sr-x"},
        {S_IFREG | 02644, "-rw-r-Sr--"}, {S_IFDIR | 01777, "drwxrwxrwt"},
        {S_IFDIR | 01776, "drwxrwxrwT"}, {S_IFREG | 07000, "---S--S--T"},
        {S_IFREG | 07777, "-rwsrwsrwt"}, {0644, "?rw-r--r--"},
    };
    for (const auto& [mode, text] : cases) {
        std::string out;
        AppendPermissions(out, mode);
        EXPECT_EQ(out, text) << std::oct << mode;
    }
}

TEST(Type, OneWordPerKind) {
    // Character and block devices share one word. A mode without type bits gives an empty word,
    // which the type column of a record turns into "?".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {S_IFREG, "file"},    {S_IFDIR, "folder"}, {S_IFLNK, "link"},   {S_IFIFO, "fifo"},
        {S_IFSOCK, "socket"}, {S_IFCHR, "device"}, {S_IFBLK, "device"}, {0, ""},
    };
    // The permission bits are added so that the word has to come from the type bits alone;
    // comparing the whole mode with S_IFREG would fail here.
    for (const auto& [mode, word] : cases) EXPECT_EQ(TypeWord(mode | 0644), word) << mode;
}

// The zone is a TZ value. The style is either a name such as "full-iso" or a "+" followed by a
// format of its own, and both go through TimeStyleByName.
struct TimeCase {
    const char* zone;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    const char* style;
    const char* text;
};

TEST(TimeText, EveryStyleInZonesOfOddOffsets) {
    // 2012-05-04 07:07:33 UTC.
    constexpr std::int64_t t = 1336115253;
    // Going back 120 days from 4 May lands on 5 January, when Berlin is one hour ahead of UTC and
    // not two, so the offset has to be that of the time shown and not of today. Kathmandu and St.
    // John's have offsets that are not whole hours: 07:07 plus 5:45 is 12:52. In the last row the
    // nanoseconds count forward from second -1, which makes it one nanosecond before the epoch.
    const TimeCase cases[] = {
        {"UTC0", t, 0, "default", "2012-05-04 07:07"},
        {"UTC0", t, 0, "long-iso", "2012-05-04 07:07"},
        {"UTC0", t, 0, "full-iso", "2012-05-04 07:07:33.000000000 +0000"},
        {"UTC0", t, 5, "full-iso", "2012-05-04 07:07:33.000000005 +0000"},
        {"UTC0", t, 0, "iso8601", "2012-05-04T07:07:33+00:00"},
        {"Europe/Berlin", t, 123456789, "full-iso", "2012-05-04 09:07:33.123456789 +0200"},
        {"Europe/Berlin", t, 0, "iso8601", "2012-05-04T09:07:33+02:00"},
        {"Europe/Berlin", t - 120 * 86400, 0, "iso8601", "2012-01-05T08:07:33+01:00"},
        {"Asia/Kathmandu", t, 0, "full-iso", "2012-05-04 12:52:33.000000000 +0545"},
        {"America/St_Johns", t, 0, "iso8601", "2012-05-04T04:37:33-02:30"},
        {"America/St_Johns", t, 0, "long-iso", "2012-05-04 04:37"},
        {"UTC0", t, 42, "+%Y/%m/%d %H.%M.%S %N", "2012/05/04 07.07.33 000000042"},
        {"UTC0", t, 0, "+%%N %s", "%N 1336115253"},
        {"UTC0", t, 0, "+", ""},
        {"UTC0", t, 0, "+%H\t%M\n", "07\t07\n"},
        {"UTC0", -1, 999999999, "full-iso", "1969-12-31 23:59:59.999999999 +0000"},
    };
    for (const TimeCase& c : cases) {
        test::ScopedTimeZone tz(c.zone);
        const auto style = TimeStyleByName(c.style);
        // This has to stop the test, because the style is dereferenced below.
        ASSERT_TRUE(style.has_value()) << c.style;
        std::string out = "kept ";
        // Made anew for each row, after the zone is set, so that no local time worked out in one
        // zone is reused in the next.
        LocalTimeCache cache;
        AppendTimeText(out, FileTime{c.seconds, c.nanoseconds}, *style, ":", cache);
        EXPECT_EQ(out, std::string("kept ") + c.text) << c.zone << " " << c.style;
    }
    std::string dotted;
    LocalTimeCache cache;
    // No zone is set here, so the expected 07.07 depends on the test process itself running in
    // UTC.
    AppendTimeText(dotted, FileTime{t, 0}, {}, ".", cache);
    EXPECT_EQ(dotted, "2012-05-04 07.07") << "the default style has the locale's separator";
}

// The date text of years from far before the epoch to far after it, zero-padded.
TEST(DateText, AnyYearPadded) {
    // The fields are already local, so no zone takes part. The padding applies to the digits after
    // the sign, which makes year -44 "-0044". INT64_MIN has no positive counterpart in 64 bits, so
    // its digits cannot be had by simply negating it.
    const std::pair<LocalTime, const char*> cases[] = {
        {{1969, 12, 31, 23, 59}, "1969-12-31 23:59"},
        {{5, 1, 1, 0, 0}, "0005-01-01 00:00"},
        {{12345, 6, 7, 8, 9}, "12345-06-07 08:09"},
        {{-44, 3, 15, 12, 0}, "-0044-03-15 12:00"},
        {{INT64_MIN, 1, 1, 0, 0}, "-9223372036854775808-01-01 00:00"},
    };
    for (const auto& [time, text] : cases) {
        std::string out;
        AppendDateText(out, time, ":");
        EXPECT_EQ(out, text);
    }
}

// An entry with nothing missing. The three times differ by minutes (created 09:05, modified 09:07,
// accessed 09:08 UTC), so that columns taken from the wrong field show up. The owner and group ids
// keep their defaults, which the records below expect to be root's.
FolderEntry Examined(std::string name, std::uint32_t mode) {
    FolderEntry e;
    e.name = std::move(name);
    e.attributes = S_ISDIR(mode) ? kFolderAttribute : 0;
    e.mode = mode;
    e.size = 1536;
    e.modified = {1336122420, 0};
    e.accessed = {1336122480, 0};
    e.created = {1336122300, 0};
    return e;
}

// Makes one record in the order the format needs: the folder's text first, then the record that
// takes its path column from it. The result has no line end, because appendRecord does not write
// one.
std::string Record(const std::vector<Column>& columns, const FolderEntry& entry,
                   SizeStyle size = SizeStyle::kBytes) {
    ListingRequest request;
    request.columns = columns;
    request.sizeStyle = size;
    const auto format = RecordFormatFor(request);
    std::string text;
    format->makeFolderText("/d", text);
    std::string out;
    format->appendRecord(out, text, entry);
    return out;
}

// The two iterators come from separate calls, so AllColumns has to hand out the same storage each
// time. A column added there changes every expected line built with this list.
const std::vector<Column> kEvery(AllColumns().begin(), AllColumns().end());

// In the order of AllColumns: name, path, size, modified, created, accessed,
// extension, type, permissions, owner, group, target, items, total-items.
TEST(Record, EveryColumnOfEachKind) {
    test::ScopedTimeZone tz("UTC0");
    // A link shown as the file it leads to: the mode is that of a regular file, so the type is
    // "file", while the link flag and target fill the target column. The tab in the target must
    // come out as \011, or it would read as a field separator.
    FolderEntry link = Examined("to.txt", S_IFREG | 0644);
    link.link = true;
    link.target = "../a\tb.txt";
    const std::pair<FolderEntry, const char*> cases[] = {
        {Examined("a.txt", S_IFREG | 0644),
         "a.txt\t/d/a.txt\t1536\t2012-05-04 09:07\t2012-05-04 09:05\t2012-05-04 09:08\ttxt\t"
         "file\t-rw-r--r--\troot\troot\t\t-\t-"},
        {Examined("sub.d", S_IFDIR | 0750),
         "sub.d/\t/d/sub.d\t-\t2012-05-04 09:07\t2012-05-04 09:05\t2012-05-04 09:08\t\tfolder\t"
         "drwxr-x---\troot\troot\t\t?\t?"},
        {link,
         "to.txt\t/d/to.txt\t1536\t2012-05-04 09:07\t2012-05-04 09:05\t2012-05-04 09:08\ttxt\t"
         "file\t-rw-r--r--\troot\troot\t../a\\011b.txt\t-\t-"},
        {Examined("p", S_IFIFO | 0600),
         "p\t/d/p\t1536\t2012-05-04 09:07\t2012-05-04 09:05\t2012-05-04 09:08\t\tfifo\t"
         "prw-------\troot\troot\t\t-\t-"},
    };
    for (const auto& [entry, line] : cases) EXPECT_EQ(Record(kEvery, entry), line) << entry.name;
    // The size comes before the name here because the record follows the order of the request.
    EXPECT_EQ(Record({Column::kSize, Column::kName}, Examined("b", S_IFREG | 0644),
                     SizeStyle::kHumanReadable),
              "1.5K\tb");
    EXPECT_EQ(Record({Column::kSize}, Examined("b", S_IFREG | 0644), SizeStyle::kSi), "1.6k");
}

// An entry that could not be examined: "?" in every column that needs the
// examination, never a made-up 0 or 1970; the name, path, extension and the kind
// the folder recorded stay.
TEST(Record, WhatCouldNotBeHadIsUnknown) {
    FolderEntry entry;
    entry.name = "secret.txt";
    entry.mode = S_IFREG;
    entry.missing = kExaminedDetails | EntryDetails::kTarget;
    EXPECT_EQ(Record(kEvery, entry),
              "secret.txt\t/d/secret.txt\t?\t?\t?\t?\ttxt\tfile\t?\t?\t?\t\t-\t-");
    // With no type bits left in the mode, even the kind is unknown.
    FolderEntry unknownKind = entry;
    unknownKind.mode = 0;
    EXPECT_EQ(Record({Column::kType}, unknownKind), "?");
    // A file system without birth times: that column alone.
    FolderEntry noBirth = Examined("f", S_IFREG | 0644);
    // The entry still holds a created time from Examined; the flag alone has to turn the column
    // into "?".
    noBirth.missing = EntryDetails::kCreated;
    EXPECT_EQ(Record({Column::kModified, Column::kCreated, Column::kSize}, noBirth),
              "2012-05-04 09:07\t?\t1536");
    // A link whose target could not be read.
    FolderEntry link = Examined("l", S_IFLNK | 0777);
    link.link = true;
    // The secret.txt entry above has this flag as well, but its target column is empty because it
    // is not a link.
    link.missing = EntryDetails::kTarget;
    EXPECT_EQ(Record({Column::kName, Column::kTarget}, link), "l\t?");
}

// Each id is looked up once however many entries and threads ask for it.
TEST(IdNames, EachIdLookedUpOnce) {
    IdNames names;
    // The counter runs on across the process, so the test compares a difference and not the value
    // itself.
    const std::uint64_t before = IdLookupsSoFar();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&names] {
            for (int i = 0; i < 2000; ++i) {
                const auto id = static_cast<std::uint32_t>(i % 5);
                EXPECT_FALSE(names.name(IdNames::Kind::kUser, id).empty());
                EXPECT_FALSE(names.name(IdNames::Kind::kGroup, id + 100000).empty());
            }
        });
    }
    // All threads must have finished before the counter is read, and before names, which they hold
    // by reference, goes away.
    for (std::thread& t : threads) t.join();
    // The 8 threads make 32,000 requests, but for just 5 user ids (0 to 4) and 5 group ids (100000
    // to 100004).
    EXPECT_EQ(IdLookupsSoFar() - before, 10u);
    EXPECT_EQ(names.name(IdNames::Kind::kUser, 0), "root");
    // Group 0 was not among the ids above, so this is a new lookup and has to stay after the
    // count.
    EXPECT_EQ(names.name(IdNames::Kind::kGroup, 0), "root");
    // An id without a name is its number.
    EXPECT_EQ(names.name(IdNames::Kind::kUser, 3999999999u), "3999999999");
}

}  // namespace
}  // namespace tavrin
