// The filters' values read from text (sizes, durations and dates, kinds,
// extensions), and the sort keys' names, at their edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "lister/request/EntryFilter.h"
#include "lister/request/SortOrder.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

using Kind = SizeBound::Kind;

// Checks how filter text becomes bounds, type bits and extensions, and how sort keys map to their
// names. Sizes and times are table driven: each row pairs a text with an optional bound, and an
// empty optional means that the text must be refused. The remaining tests loop over small word
// lists, with accepted words first and refused ones after them.
struct SizeCase {
    const char* text;
    std::optional<SizeBound> expected;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages, which
// then show the text in quotes instead of the struct's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SizeText : public ::testing::TestWithParam<SizeCase> {};

// Comparing whole optionals checks acceptance, kind and value at once.
TEST_P(SizeText, Reads) { EXPECT_EQ(ParseSizeBound(GetParam().text), GetParam().expected); }

constexpr std::int64_t kMax = INT64_MAX;

// The sign picks the kind: plus is at least, minus is at most, none is exact. Plain units step by
// 1000 and those with an i by 1024, so "+10k" is at least 10 * 1000 and "-1KiB" at most 1024.
// Digits are decimal even after a leading zero. 9223373t has few digits but overflows when
// multiplied by 10^12, where 9223372t would still fit.
INSTANTIATE_TEST_SUITE_P(
    Forms, SizeText,
    ::testing::Values(
        SizeCase{"0b", SizeBound{Kind::kExactly, 0}}, SizeCase{"1b", SizeBound{Kind::kExactly, 1}},
        SizeCase{"+10k", SizeBound{Kind::kAtLeast, 10000}},
        SizeCase{"-10K", SizeBound{Kind::kAtMost, 10000}},
        SizeCase{"10kb", SizeBound{Kind::kExactly, 10000}},
        SizeCase{"3M", SizeBound{Kind::kExactly, 3000000}},
        SizeCase{"+2g", SizeBound{Kind::kAtLeast, 2000000000}},
        SizeCase{"1t", SizeBound{Kind::kExactly, 1000000000000}},
        SizeCase{"1ki", SizeBound{Kind::kExactly, 1024}},
        SizeCase{"-1KiB", SizeBound{Kind::kAtMost, 1024}},
        SizeCase{"5mi", SizeBound{Kind::kExactly, 5 << 20}},
        SizeCase{"1GiB", SizeBound{Kind::kExactly, std::int64_t{1} << 30}},
        SizeCase{"2ti", SizeBound{Kind::kExactly, std::int64_t{2} << 40}},
        SizeCase{"010b", SizeBound{Kind::kExactly, 10}},
        SizeCase{"9223372036854775807b", SizeBound{Kind::kExactly, kMax}},
        // Past 2^63 - 1 bytes, in digits or by the unit.
        SizeCase{"9223372036854775808b", std::nullopt}, SizeCase{"9223373t", std::nullopt},
        // No unit, no number, a unit of another kind, blanks, two signs, a fraction.
        SizeCase{"10", std::nullopt}, SizeCase{"k", std::nullopt}, SizeCase{"", std::nullopt},
        SizeCase{"+", std::nullopt}, SizeCase{"10x", std::nullopt}, SizeCase{"10bb", std::nullopt},
        SizeCase{"10kib ", std::nullopt}, SizeCase{" 10k", std::nullopt},
        SizeCase{"+-1k", std::nullopt}, SizeCase{"1.5m", std::nullopt},
        SizeCase{"10 k", std::nullopt}, SizeCase{"10p", std::nullopt}));

// In an expected bound, true goes with a duration in seconds and false with a date in seconds
// since the epoch.
struct TimeCase {
    const char* text;
    std::optional<TimeBound> expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TimeText : public ::testing::TestWithParam<TimeCase> {};

// Dates in a zone with summer time (Berlin: +01:00 in winter, +02:00 in summer).
TEST_P(TimeText, Reads) {
    // The zone has to be set before parsing, since dates are read as local time and the expected
    // numbers hold for this zone alone.
    test::ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(ParseTimeBound(GetParam().text), GetParam().expected);
}

constexpr std::int64_t kDay = 86400;

// Unit case matters: "5m" is 5 * 60 = 300 seconds, while "1M" is a month of 30.44 days, 2630016
// seconds. A year is 365.25 days. Parts add up, so "1h 30min" is 3600 + 1800 = 5400. A blank may
// stand between parts but not between a number and its unit. Midnight on 2024-01-15 is 3600
// seconds before midnight UTC, and on 2024-07-15 it is 7200 before. Date fields need their full
// two digits, and a number of years too large for 64 bits is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, TimeText,
    ::testing::Values(
        TimeCase{"10min", TimeBound{true, 600}}, TimeCase{"36h", TimeBound{true, 36 * 3600}},
        TimeCase{"2d", TimeBound{true, 2 * kDay}}, TimeCase{"3weeks", TimeBound{true, 21 * kDay}},
        TimeCase{"1w", TimeBound{true, 7 * kDay}}, TimeCase{"45s", TimeBound{true, 45}},
        TimeCase{"1sec", TimeBound{true, 1}}, TimeCase{"2seconds", TimeBound{true, 2}},
        TimeCase{"5m", TimeBound{true, 300}}, TimeCase{"1minute", TimeBound{true, 60}},
        TimeCase{"1hr", TimeBound{true, 3600}}, TimeCase{"1day", TimeBound{true, kDay}},
        TimeCase{"1M", TimeBound{true, 2630016}}, TimeCase{"2months", TimeBound{true, 5260032}},
        TimeCase{"1y", TimeBound{true, 31557600}}, TimeCase{"1year", TimeBound{true, 31557600}},
        TimeCase{"1h 30min", TimeBound{true, 5400}}, TimeCase{"1h30min", TimeBound{true, 5400}},
        TimeCase{"0s", TimeBound{true, 0}},
        // Midnight of a winter day and of a summer day, local time.
        TimeCase{"2024-01-15", TimeBound{false, 1705273200}},
        TimeCase{"2024-07-15", TimeBound{false, 1720994400}},
        TimeCase{"2024-07-15 09:07", TimeBound{false, 1720994400 + 9 * 3600 + 7 * 60}},
        TimeCase{"2024-07-15 09:07:33", TimeBound{false, 1720994400 + 9 * 3600 + 7 * 60 + 33}},
        TimeCase{"2024-07-15T09:07:33", TimeBound{false, 1720994400 + 9 * 3600 + 7 * 60 + 33}},
        TimeCase{"2024-02-29", TimeBound{false, 1709161200}},
        // Days and times that do not exist, and other text.
        TimeCase{"2023-02-29", std::nullopt}, TimeCase{"2024-04-31", std::nullopt},
        TimeCase{"2024-13-01", std::nullopt}, TimeCase{"2024-00-10", std::nullopt},
        TimeCase{"2024-01-15 24:00", std::nullopt}, TimeCase{"2024-01-15 10:60", std::nullopt},
        TimeCase{"2024-1-15", std::nullopt}, TimeCase{"2024-01-15 9:07", std::nullopt},
        TimeCase{"2024-01-15 ", std::nullopt}, TimeCase{"2024-01-15 09:07:", std::nullopt},
        TimeCase{"", std::nullopt}, TimeCase{" ", std::nullopt}, TimeCase{"10", std::nullopt},
        TimeCase{"d", std::nullopt}, TimeCase{"10 min", std::nullopt}, TimeCase{"2D", std::nullopt},
        TimeCase{"1.5h", std::nullopt}, TimeCase{"-2d", std::nullopt},
        TimeCase{"9223372036854775807y", std::nullopt}, TimeCase{"yesterday", std::nullopt}));

TEST(TypeWords, EachKindByLetterAndWord) {
    // Several words may share one bit: "d", "dir", "folder" and "directory" all give the folder
    // bit.
    const std::pair<const char*, TypeBits> words[] = {
        {"f", TypeBits::kFile},        {"file", TypeBits::kFile},
        {"d", TypeBits::kFolder},      {"directory", TypeBits::kFolder},
        {"folder", TypeBits::kFolder}, {"dir", TypeBits::kFolder},
        {"l", TypeBits::kLink},        {"symlink", TypeBits::kLink},
        {"p", TypeBits::kFifo},        {"fifo", TypeBits::kFifo},
        {"s", TypeBits::kSocket},      {"b", TypeBits::kBlockDevice},
        {"c", TypeBits::kCharDevice},  {"char-device", TypeBits::kCharDevice},
    };
    for (const auto& [word, bit] : words) {
        // The parser returns the bit as a plain number, so the enum value is cast before
        // comparing.
        EXPECT_EQ(ParseEntryType(word), static_cast<std::uint32_t>(bit)) << word;
    }
    // A call reads one word: "f,d" is refused, not split at the comma.
    for (const char* word : {"", "F", "x", "e", "files", "device", "f,d"}) {
        EXPECT_FALSE(ParseEntryType(word).has_value()) << word;
    }
}

TEST(Extensions, WithoutTheirDot) {
    EXPECT_EQ(ParseExtension("txt"), "txt");
    EXPECT_EQ(ParseExtension(".txt"), "txt");
    // Only a leading dot is removed; inner dots and letter case stay as given.
    EXPECT_EQ(ParseExtension("tar.gz"), "tar.gz");
    EXPECT_EQ(ParseExtension("JPG"), "JPG");
    EXPECT_EQ(ParseExtension("..txt"), ".txt");  // one dot taken off
    // "." is empty once its dot is gone, and a file name cannot contain a slash, so such an
    // extension could never match.
    for (const char* text : {"", ".", "a/b", "/txt"}) {
        EXPECT_FALSE(ParseExtension(text).has_value()) << text;
    }
}

TEST(SortKeys, EveryKeyHasOneNameBothWays) {
    const std::vector<std::string> expected{"none", "name", "size", "time", "extension"};
    // The loop indexes SortKeyNames() by the expected count, so a shorter list must stop the test
    // first.
    ASSERT_EQ(SortKeyNames().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(SortKeyNames()[i], expected[i]);
        // Casting the index pins the enum values too: "time" is index 3, so its key must have the
        // value 3. Reordering the enum fails here even if the names still match.
        EXPECT_EQ(SortKeyName(static_cast<SortKey>(i)), expected[i]);
        EXPECT_EQ(SortKeyByName(expected[i]), static_cast<SortKey>(i));
    }
    // Near misses such as "ext" for "extension" are refused, so no abbreviation is accepted.
    for (const char* unknown : {"", "Name", "date", "mtime", "ext"}) {
        EXPECT_FALSE(SortKeyByName(unknown).has_value()) << unknown;
    }
}

}  // namespace
}  // namespace tavrin
