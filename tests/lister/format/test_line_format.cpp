// The text of one listing line, for every kind of entry and column combination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lister/format/LineBuilder.h"
#include "lister/format/ListingLine.h"
#include "lister/request/ListingRequest.h"

namespace tavrin {
namespace {

// 2012-05-04 09:07 UTC; the tests run with TZ=UTC.
constexpr std::int64_t kMay2012 = 1336122420;

// Seconds since the epoch of a UTC date and time (proleptic Gregorian).
constexpr std::int64_t Utc(std::int64_t y, int m, int d, int hour, int minute) {
    // Years are counted from 1 March, so that a leap day falls at the end of the year; January and
    // February therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are first moved down by 399 to get the
    // floor. Year -44 gives -443 / 400 = -1, and the year within the era is then 356, which stays
    // in the range 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March. For 4 May the month index is 2, (153 * 2 + 2) / 5 is 61, the days of
    // March and April, and adding 4 - 1 gives 64.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the number of days from 1 March of year 0
    // to 1 January 1970. For 4 May 2012: 5 * 146097 + 4447 - 719468 = 15464.
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60;
}
// Checked while compiling, so a slip in the calculation stops the build before any row that uses
// it can expect a wrong date.
static_assert(Utc(2012, 5, 4, 9, 7) == kMay2012);

// Leaves the attributes at their default, which is what makes the entry a file to the line
// builders.
FolderEntry File(std::string name, std::int64_t size, std::int64_t t = kMay2012) {
    FolderEntry e;
    e.name = std::move(name);
    e.size = size;
    e.modified = {t, 0};
    return e;
}

// The size of 4096 is there to be ignored: a folder's size column has to show "-".
FolderEntry Folder(std::string name, std::int64_t t = kMay2012) {
    FolderEntry e = File(std::move(name), 4096, t);
    e.attributes = kFolderAttribute;
    return e;
}

// The flags stand in the order path, size, date. The name has no flag because it is written in
// every line. The values are given by position, so reordering the fields of ListingColumns would
// silently change what these constants mean.
constexpr ListingColumns kNone{};
constexpr ListingColumns kAll{true, true, true};
constexpr ListingColumns kPath{true, false, false};
constexpr ListingColumns kSize{false, true, false};
constexpr ListingColumns kDate{false, false, true};
constexpr ListingColumns kSizeDate{false, true, true};
constexpr ListingColumns kPathDate{true, false, true};

// The folder is given without a closing slash, and the empty string stands for the root. The
// separator goes between hour and minute, not between fields. The label becomes part of the test's
// name, so it has to be unique within its table and made of letters, digits and underscores.
struct LineCase {
    const char* label;
    FolderEntry entry;
    std::string folder;
    ListingColumns columns;
    std::string separator;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. It names a failing row by its label.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class LineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFormat, BuildsTheExactLine) {
    const LineCase& c = GetParam();
    EXPECT_EQ(BuildListingLine(c.entry, c.folder, c.columns, c.separator), c.expected);
    // The appending form adds exactly the same bytes after what is there.
    std::string out = "prefix";
    AppendListingLine(out, c.entry, c.folder, c.columns, c.separator);
    EXPECT_EQ(out, "prefix" + c.expected);
}

// Each row runs through both the free functions and LineBuilder. Escapes are a backslash and three
// octal digits per byte: U+0085 is the bytes C2 85 and becomes \302\205. A C2 that does not start
// a C1 control stays, even when the 7F after it is escaped, and a backslash is not doubled. Some
// literals are split after a \x escape because it takes in every hex digit that follows: "\x85b"
// would not end at 85.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineFormat,
    ::testing::Values(
        LineCase{"file_no_columns", File("a.txt", 1536), "/data", kNone, ":", "a.txt"},
        LineCase{"file_all_columns", File("a.txt", 1536), "/data", kAll, ":",
                 "a.txt\t/data/a.txt\t1536\t2012-05-04 09:07"},
        LineCase{"folder_size_and_date", Folder("Old"), "/data", kSizeDate, ":",
                 "Old/\t-\t2012-05-04 09:07"},
        LineCase{"folder_full_path_only", Folder("Old"), "/data", kPath, ":", "Old/\t/data/Old"},
        LineCase{"folder_no_columns", Folder("Old"), "/data", kNone, ":", "Old/"},
        LineCase{"folder_all_columns", Folder("Old"), "/data", kAll, ":",
                 "Old/\t/data/Old\t-\t2012-05-04 09:07"},
        LineCase{"empty_file_size_zero", File("empty", 0), "/d", kSize, ":", "empty\t0"},
        LineCase{"file_over_4_GiB", File("big.iso", 5'000'000'000LL), "/d", kSize, ":",
                 "big.iso\t5000000000"},
        LineCase{"largest_size", File("huge", 9'223'372'036'854'775'807LL), "/d", kSize, ":",
                 "huge\t9223372036854775807"},
        LineCase{"entry_in_root", File("vmlinuz", 1), "", kPath, ":", "vmlinuz\t/vmlinuz"},
        LineCase{"spaces_and_punctuation", File("my file (1), 'x' & y;.txt", 3), "/a b", kPath, ":",
                 "my file (1), 'x' & y;.txt\t/a b/my file (1), 'x' & y;.txt"},
        LineCase{"non_ascii_name", File("Ünïcödé 日本.txt", 7), "/données", kPath, ":",
                 "Ünïcödé 日本.txt\t/données/Ünïcödé 日本.txt"},
        LineCase{"invalid_utf8_copied_raw", File("bad\xff\xfe.bin", 1), "/x\xc3", kPath, ":",
                 "bad\xff\xfe.bin\t/x\xc3/bad\xff\xfe.bin"},
        LineCase{"tab_in_name_escaped", File("a\tb", 1), "/d", kPath, ":", "a\\011b\t/d/a\\011b"},
        LineCase{"newline_in_folder_name_escaped", Folder("x\ny"), "/d", kPath, ":",
                 "x\\012y/\t/d/x\\012y"},
        LineCase{"control_bytes_in_path_escaped", File("f", 1), "/p\r\x01\x1f\x7f", kPath, ":",
                 "f\t/p\\015\\001\\037\\177/f"},
        // C1 controls and the line and paragraph separators end lines or drive
        // terminals too: their UTF-8 bytes are escaped; their neighbours are not.
        LineCase{"c1_next_line_escaped",
                 File("a\xc2\x85"
                      "b",
                      1),
                 "/d\xc2\x9b", kPath, ":", "a\\302\\205b\t/d\\302\\233/a\\302\\205b"},
        LineCase{"c1_first_and_last", File("\xc2\x80x\xc2\x9f", 1), "/d", kNone, ":",
                 "\\302\\200x\\302\\237"},
        LineCase{"line_and_paragraph_separators_escaped",
                 File("a\xe2\x80\xa8"
                      "b\xe2\x80\xa9",
                      1),
                 "/d", kNone, ":", "a\\342\\200\\250b\\342\\200\\251"},
        LineCase{"separator_neighbours_kept", File("\xe2\x80\xa7\xe2\x80\xaa\xc2\xa0\xc2\x7f", 1),
                 "/d", kNone, ":", "\xe2\x80\xa7\xe2\x80\xaa\xc2\xa0\xc2\\177"},
        LineCase{"cut_sequences_kept", File("x\xc2", 1), "/d\xe2\x80", kPath, ":",
                 "x\xc2\t/d\xe2\x80/x\xc2"},
        LineCase{"c1_in_a_long_name",
                 File(std::string(20, 'n') + "\xc2\x85" + std::string(20, 'm'), 1), "/d", kNone,
                 ":", std::string(20, 'n') + "\\302\\205" + std::string(20, 'm')},
        LineCase{"backslash_kept", File("a\\b", 1), "/c\\d", kPath, ":", "a\\b\t/c\\d/a\\b"},
        LineCase{"dot_time_separator", File("a", 1), "/d", kDate, ".", "a\t2012-05-04 09.07"},
        LineCase{"multibyte_time_separator", File("a", 1), "/d", kDate, "\xe2\x88\xb6",
                 "a\t2012-05-04 09\xe2\x88\xb6"
                 "07"},
        LineCase{"before_1980", File("old", 1, Utc(1969, 12, 31, 23, 59)), "/d", kDate, ":",
                 "old\t1969-12-31 23:59"},
        LineCase{"after_2107", File("new", 1, Utc(2200, 1, 2, 3, 4)), "/d", kDate, ":",
                 "new\t2200-01-02 03:04"},
        LineCase{"year_below_1000_padded", File("y", 1, Utc(5, 1, 1, 0, 0)), "/d", kDate, ":",
                 "y\t0005-01-01 00:00"},
        LineCase{"five_digit_year", File("y", 1, Utc(12345, 6, 7, 8, 9)), "/d", kDate, ":",
                 "y\t12345-06-07 08:09"},
        LineCase{"negative_year", File("y", 1, Utc(-44, 3, 15, 12, 0)), "/d", kDate, ":",
                 "y\t-0044-03-15 12:00"},
        LineCase{"path_and_date_skip_size", File("a", 10), "/d", kPathDate, ":",
                 "a\t/d/a\t2012-05-04 09:07"},
        LineCase{"date_only_folder", Folder("f"), "/d", kDate, ":", "f/\t2012-05-04 09:07"}),
    [](const auto& info) { return std::string(info.param.label); });

// The walk's builder, which escapes a folder's path once for all its entries, gives
// every line of the table when it is used for one folder after another.
// What the walk's builder appends for `c` in `style`, used for another folder first.
std::string AppendedByTheWalksBuilder(const LineCase& c, LineStyle style) {
    LineBuilder builder(c.columns, c.separator, style);
    builder.setFolder("/elsewhere");  // replaced by the next folder
    // The folder has to be set before the first append. Anything left over from the earlier folder
    // would show in the rows that have a path column.
    builder.setFolder(c.folder);
    std::string out = "prefix";
    builder.append(out, c.entry);
    return out;
}

TEST_P(LineFormat, WalkBuilderGivesTheSameBytes) {
    // Held to the same table as BuildListingLine, so the two ways of making a line cannot drift
    // apart unnoticed.
    EXPECT_EQ(AppendedByTheWalksBuilder(GetParam(), LineStyle::kText),
              "prefix" + GetParam().expected);
}

// This plain TEST can share the name LineFormat with the fixture, because the parameterised tests
// are registered under "Cases/LineFormat".
TEST(LineFormat, HasOneFieldPerColumnSwitchedOn) {
    const FolderEntry entry = File("name", 12);
    // The masks 0 to 7 are all the combinations of the three flags: bit 0 is the path, bit 1 the
    // size and bit 2 the date.
    for (int mask = 0; mask < 8; ++mask) {
        const ListingColumns columns{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
        const std::string line = BuildListingLine(entry, "/d", columns, ":");
        const auto tabs = std::count(line.begin(), line.end(), '\t');
        // Tabs stand between fields, so there is one for each column after the name: mask 5, path
        // and date, gives two. This count works because neither the name nor the folder holds a
        // tab.
        EXPECT_EQ(tabs, __builtin_popcount(mask)) << line;
        EXPECT_NE(line.back(), '\t') << line;
    }
}

// The columns come in one fixed order whatever is switched on; neither of today's
// formats has lines of its own around the records.
TEST(RecordFormats, ColumnsInTheirOrderAndNoDocumentLines) {
    // With every flag off the name is still there, so no record is without a field.
    EXPECT_EQ(ColumnsOf({}), std::vector<Column>{Column::kName});
    EXPECT_EQ(
        ColumnsOf({true, true, true}),
        (std::vector<Column>{Column::kName, Column::kPath, Column::kSize, Column::kModified}));
    EXPECT_EQ(ColumnsOf({false, true, true}),
              (std::vector<Column>{Column::kName, Column::kSize, Column::kModified}));
    for (const LineStyle style : {LineStyle::kText, LineStyle::kNulSeparated}) {
        const auto format = MakeRecordFormat({true, true, true}, ":", style);
        EXPECT_EQ(format->documentStart("/data"), "");
        EXPECT_EQ(format->documentEnd(), "");
        // The NUL style needs no line end, since the last field of its record already ends in a
        // NUL.
        EXPECT_EQ(format->lineEnd(), style == LineStyle::kText ? "\n" : "");
        // The folder's text: escaped once for all its records in the text style.
        std::string text = "old";
        // Replaces what the string held and closes it with a slash, so that a record has just the
        // entry's name to add.
        format->makeFolderText("/a\tb", text);
        EXPECT_EQ(text, style == LineStyle::kText ? "/a\\011b/" : "/a\tb/");
        // The root is the empty string, so its text is a single slash and its entries read
        // "/vmlinuz" and not "//vmlinuz".
        format->makeFolderText("", text);
        EXPECT_EQ(text, "/");
    }
    std::string text = "old";
    // The string is emptied even when there is no path to make, so no text of an earlier folder
    // stays in it.
    MakeRecordFormat({}, ":", LineStyle::kText)->makeFolderText("/a", text);
    EXPECT_EQ(text, "") << "no path column: nothing to make";
}

// NUL-separated lines: raw fields, each ending in a NUL.
class NulLineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(NulLineFormat, BuildsRawFieldsEachEndingInNul) {
    const LineCase& c = GetParam();
    // The style has to be passed here; the calls without it give tab-separated text.
    EXPECT_EQ(BuildListingLine(c.entry, c.folder, c.columns, c.separator, LineStyle::kNulSeparated),
              c.expected);
    std::string out = "prefix";
    AppendListingLine(out, c.entry, c.folder, c.columns, c.separator, LineStyle::kNulSeparated);
    EXPECT_EQ(out, "prefix" + c.expected);
}

// The same for NUL-separated lines, against their own table.
TEST_P(NulLineFormat, WalkBuilderGivesTheSameBytes) {
    EXPECT_EQ(AppendedByTheWalksBuilder(GetParam(), LineStyle::kNulSeparated),
              "prefix" + GetParam().expected);
}

using namespace std::string_literals;

// The s suffix is needed: a plain literal would be converted to a string that ends at its first
// NUL. Literals are split where a digit follows \0, because an octal escape takes up to three
// digits: "\01536" would be read as \015 and then "36". Names and paths stay raw here, but a
// folder's name still has its slash and its size is still "-".
INSTANTIATE_TEST_SUITE_P(
    Cases, NulLineFormat,
    ::testing::Values(
        LineCase{"file_no_columns", File("a.txt", 1536), "/data", kNone, ":", "a.txt\0"s},
        LineCase{"file_all_columns", File("a.txt", 1536), "/data", kAll, ":",
                 "a.txt\0/data/a.txt\0"
                 "1536\0"
                 "2012-05-04 09:07\0"s},
        LineCase{"folder_keeps_its_slash", Folder("Old"), "/data", kAll, ":",
                 "Old/\0/data/Old\0-\0"
                 "2012-05-04 09:07\0"s},
        LineCase{"folder_no_columns", Folder("Old"), "/data", kNone, ":", "Old/\0"s},
        LineCase{"size_only", File("e", 0), "/d", kSize, ":",
                 "e\0"
                 "0\0"s},
        LineCase{"entry_in_root", File("vmlinuz", 1), "", kPath, ":", "vmlinuz\0/vmlinuz\0"s},
        LineCase{"c1_and_separators_raw", File("a\xc2\x85\xe2\x80\xa8", 1), "/d", kNone, ":",
                 "a\xc2\x85\xe2\x80\xa8\0"s},
        LineCase{"tab_and_newline_raw", File("a\tb\nc", 1), "/d\t", kPath, ":",
                 "a\tb\nc\0/d\t/a\tb\nc\0"s},
        LineCase{"control_bytes_and_backslash_raw", File("\x01\\\x7f", 1), "/p\r", kPath, ":",
                 "\x01\\\x7f\0/p\r/\x01\\\x7f\0"s},
        LineCase{"path_and_date_skip_size", File("a", 10), "/d", kPathDate, ":",
                 "a\0/d/a\0"
                 "2012-05-04 09:07\0"s},
        LineCase{"date_with_own_separator", File("a", 1), "/d", kDate, ".",
                 "a\0"
                 "2012-05-04 09.07\0"s}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NulLineFormat, HasOneNulPerFieldAndNoTabOrNewline) {
    // Neither the name nor the folder holds a tab or newline, so one found below could only have
    // been added by the formatter.
    const FolderEntry entry = File("name", 12);
    for (int mask = 0; mask < 8; ++mask) {
        const ListingColumns columns{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
        const std::string line =
            BuildListingLine(entry, "/d", columns, ":", LineStyle::kNulSeparated);
        // A NUL ends each field and does not merely separate it, so the name counts as well: mask
        // 7 gives four NULs where the text style has three tabs.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\0'), 1 + __builtin_popcount(mask));
        EXPECT_EQ(line.back(), '\0');
        EXPECT_EQ(line.find_first_of("\t\n"), std::string::npos);
    }
}

// For one mode, whether a file and whether a folder is expected to be shown.
struct ShowCase {
    const char* label;
    ShowMode mode;
    bool file, folder;
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, AdmitsTheRightKinds) {
    const ShowCase& c = GetParam();
    EXPECT_EQ(IsShown(c.mode, File("f", 1)), c.file);
    EXPECT_EQ(IsShown(c.mode, Folder("d")), c.folder);
    // The entries "." and ".." have to stay out in every mode, including those that admit folders.
    EXPECT_FALSE(IsShown(c.mode, Folder(".")));
    EXPECT_FALSE(IsShown(c.mode, Folder("..")));
}

// ShowMode takes plain numbers, so values that match none of the modes admitting something have to
// be handled too: 3 and -2 show nothing, as kShowNothing does.
INSTANTIATE_TEST_SUITE_P(Modes, Show,
                         ::testing::Values(ShowCase{"files", kShowFiles, true, false},
                                           ShowCase{"folders", kShowFolders, false, true},
                                           ShowCase{"both", kShowFilesAndFolders, true, true},
                                           ShowCase{"none", kShowNothing, false, false},
                                           ShowCase{"three", 3, false, false},
                                           ShowCase{"minus_two", -2, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrin
