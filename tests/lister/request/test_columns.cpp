// The columns' stable names and the styles' and formats' names, both ways, and
// the order check boxes switch columns into.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lister/request/Columns.h"

namespace tavrin {
namespace {

// Pins the text names of columns, time styles, size styles and output formats, and checks that
// each name leads back to the same value. The column tests also fix each column's numeric value,
// which kinds it belongs to, and where it lands when switched into a list. Each test builds its
// own values, so they can run in any order.
TEST(Columns, EveryColumnHasOneStableNameBothWays) {
    const std::vector<std::string> expected{
        "name", "path",        "size",  "modified", "created", "accessed", "extension",
        "type", "permissions", "owner", "group",    "target",  "items",    "total-items"};
    // Both sizes are asserted first because the loop indexes AllColumns() by the expected count
    // and would read past its end if a column were missing.
    ASSERT_EQ(AllColumns().size(), expected.size());
    ASSERT_EQ(kColumnCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Column column = AllColumns()[i];
        // The position in the list is also the enum value: "size" sits at index 2, so its column
        // must have the value 2. Inserting a column in the middle fails here.
        EXPECT_EQ(static_cast<std::size_t>(column), i) << "the values stay as they are";
        EXPECT_EQ(ColumnName(column), expected[i]);
        EXPECT_EQ(ColumnByName(expected[i]), column);
    }
    // Lookup is exact: another case, a trailing blank and the singular "item" are all refused.
    for (const char* unknown : {"", "Name", "full-path", "date", "size ", "item"}) {
        EXPECT_FALSE(ColumnByName(unknown).has_value()) << unknown;
    }
}

TEST(Columns, KindsOfColumns) {
    // Comparing whole sets catches a column wrongly counted in a kind as well as one left out.
    std::set<Column> numeric, times, late;
    for (const Column c : AllColumns()) {
        if (IsNumericColumn(c)) numeric.insert(c);
        if (IsTimeColumn(c)) times.insert(c);
        if (IsLateColumn(c)) late.insert(c);
    }
    EXPECT_EQ(numeric, (std::set<Column>{Column::kSize, Column::kItems, Column::kTotalItems}));
    EXPECT_EQ(times, (std::set<Column>{Column::kModified, Column::kCreated, Column::kAccessed}));
    EXPECT_EQ(late, (std::set<Column>{Column::kItems, Column::kTotalItems}));
    // The size is late only where folders' sizes are their totals.
    EXPECT_FALSE(IsLateColumnOf(Column::kSize, false));
    EXPECT_TRUE(IsLateColumnOf(Column::kSize, true));
    EXPECT_FALSE(IsLateColumnOf(Column::kModified, true));
    EXPECT_TRUE(IsLateColumnOf(Column::kItems, false));
}

TEST(Columns, TodaysSwitchesAndCheckBoxesGiveTodaysOrder) {
    // The name column is there even with no switch set.
    EXPECT_EQ(ColumnsOf({}), std::vector<Column>{Column::kName});
    EXPECT_EQ(
        ColumnsOf({true, true, true}),
        (std::vector<Column>{Column::kName, Column::kPath, Column::kSize, Column::kModified}));
    std::vector<Column> columns{Column::kName};
    // Switched on as modified, path, size, the columns still end up in value order. Path (1) goes
    // before modified (3), then size (2) goes between them, giving name, path, size, modified.
    SwitchColumn(columns, Column::kModified, true);
    SwitchColumn(columns, Column::kPath, true);
    SwitchColumn(columns, Column::kSize, true);
    SwitchColumn(columns, Column::kSize, true);  // on already: stays once
    EXPECT_EQ(columns, ColumnsOf({true, true, true}));
    SwitchColumn(columns, Column::kPath, false);
    EXPECT_EQ(columns, ColumnsOf({false, true, true}));
    // A chosen order stays; a column switched on goes before the first later one.
    columns = {Column::kSize, Column::kName};
    // Path (1) meets size (2) first and goes in front of it, although name (0) stands further
    // back. Items (12) finds no later column and goes to the end.
    SwitchColumn(columns, Column::kPath, true);
    EXPECT_EQ(columns, (std::vector<Column>{Column::kPath, Column::kSize, Column::kName}));
    SwitchColumn(columns, Column::kItems, true);
    EXPECT_EQ(columns.back(), Column::kItems);
    EXPECT_TRUE(HasColumn(columns, Column::kItems));
    EXPECT_FALSE(HasColumn(columns, Column::kOwner));
}

TEST(Columns, TimeStylesByName) {
    using Kind = TimeStyle::Kind;
    const struct {
        const char* text;
        Kind kind;
        const char* format;
    } known[] = {{"default", Kind::kDefault, ""},      {"long-iso", Kind::kLongIso, ""},
                 {"full-iso", Kind::kFullIso, ""},     {"iso8601", Kind::kIso8601, ""},
                 {"+%Y\t%H", Kind::kFormat, "%Y\t%H"}, {"+", Kind::kFormat, ""}};
    for (const auto& k : known) {
        const auto style = TimeStyleByName(k.text);
        // The style is dereferenced below, so a refused name must stop the test here.
        ASSERT_TRUE(style.has_value()) << k.text;
        EXPECT_EQ(style->kind, k.kind) << k.text;
        EXPECT_EQ(style->format, k.format) << k.text;
        // The plus sign is not part of the stored format, so the name has to put it back:
        // "+%Y\t%H" is held as "%Y\t%H", and "+" as an empty format.
        EXPECT_EQ(TimeStyleName(*style), k.text);
    }
    for (const char* unknown : {"", "iso", "full", "locale", "Default", " +%Y"}) {
        EXPECT_FALSE(TimeStyleByName(unknown).has_value()) << unknown;
    }
    EXPECT_EQ(TimeStyleNames().size(), 4u);
}

TEST(Columns, SizeStylesAndFormatsByName) {
    for (const SizeStyle s : {SizeStyle::kBytes, SizeStyle::kHumanReadable, SizeStyle::kSi}) {
        EXPECT_EQ(SizeStyleByName(SizeStyleName(s)), s);
    }
    // The round trip above would pass with any distinct names, so one spelling is pinned here.
    EXPECT_EQ(SizeStyleName(SizeStyle::kHumanReadable), "human-readable");
    EXPECT_FALSE(SizeStyleByName("h").has_value());
    const std::vector<std::string> formats{"tsv", "csv", "json", "html"};
    ASSERT_EQ(OutputFormatNames().size(), formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(OutputFormatNames()[i], formats[i]);
        const auto format = OutputFormatByName(formats[i]);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(OutputFormatName(*format), formats[i]);
    }
    // Format names are matched by case and in full: "jsonl" is not taken for "json".
    EXPECT_FALSE(OutputFormatByName("TSV").has_value());
    EXPECT_FALSE(OutputFormatByName("jsonl").has_value());
}

}  // namespace
}  // namespace tavrin
