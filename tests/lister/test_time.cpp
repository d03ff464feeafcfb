// Local time conversion and the locale's time separator.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

#include "lister/Listing.h"
#include "lister/TimeSeparator.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

struct SeparatorCase {
    const char* label;
    std::string format;
    std::string ampm;
    std::string expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.label; }

class Separator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(Separator, IsTheFirstCharacterBetweenHourAndMinute) {
    EXPECT_EQ(TimeSeparatorFromFormat(GetParam().format, GetParam().ampm), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Separator,
    ::testing::Values(SeparatorCase{"colon", "%H:%M:%S", "", ":"},
                      SeparatorCase{"finnish_dot", "%H.%M.%S", "", "."},
                      SeparatorCase{"percent_T", "%T", "", ":"},
                      SeparatorCase{"percent_R", "%R", "", ":"},
                      SeparatorCase{"percent_r_uses_ampm_format", "%r", "%I.%M.%S %p", "."},
                      SeparatorCase{"twelve_hour", "%I:%M:%S %p", "", ":"},
                      SeparatorCase{"k_and_l", "%k.%M", "", "."},
                      SeparatorCase{"modifiers", "%OH\xe6\x99\x82%OM", "", "\xe6\x99\x82"},
                      SeparatorCase{"padding_flag", "%-H h %M", "", " "},
                      SeparatorCase{"text_before_hour", "at %H-%M", "", "-"},
                      SeparatorCase{"literal_percent_skipped", "%%H%H_%M", "", "_"},
                      SeparatorCase{"utf8_whole_character", "%H\xc3\xa5%M", "", "\xc3\xa5"},
                      SeparatorCase{"no_separator", "%H%M", "", ":"},
                      SeparatorCase{"no_hour", "%M minutes", "", ":"},
                      SeparatorCase{"empty", "", "", ":"},
                      SeparatorCase{"hour_at_end", "%H", "", ":"},
                      SeparatorCase{"control_character_refused", "%H\n%M", "", ":"},
                      SeparatorCase{"tab_refused", "%H\t%M", "", ":"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LocaleSeparator, CLocaleGivesColon) {
    const std::string old = std::setlocale(LC_TIME, nullptr);
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    EXPECT_EQ(ReadLocaleTimeSeparator(), ":");
    std::setlocale(LC_TIME, old.c_str());
}

TEST(LocaleSeparator, FinnishLocaleGivesDot) {
    const std::string old = std::setlocale(LC_TIME, nullptr);
    if (std::setlocale(LC_TIME, "fi_FI.UTF-8") == nullptr) {
        GTEST_SKIP() << "fi_FI.UTF-8 is not generated on this machine (the setup script makes it)";
    }
    EXPECT_EQ(ReadLocaleTimeSeparator(), ".");
    std::setlocale(LC_TIME, old.c_str());
}

struct TimeCase {
    const char* label;
    const char* tz;
    std::int64_t seconds;
    LocalTime expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.label; }

class ToLocal : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ToLocal, ConvertsInTheGivenZone) {
    test::ScopedTimeZone zone(GetParam().tz);
    const LocalTime t = ToLocalTime(GetParam().seconds);
    const LocalTime& e = GetParam().expected;
    EXPECT_EQ(t.year, e.year);
    EXPECT_EQ(t.month, e.month);
    EXPECT_EQ(t.day, e.day);
    EXPECT_EQ(t.hour, e.hour);
    EXPECT_EQ(t.minute, e.minute);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ToLocal,
    ::testing::Values(
        TimeCase{"epoch_utc", "UTC0", 0, {1970, 1, 1, 0, 0}},
        TimeCase{"example_utc", "UTC0", 1336122420, {2012, 5, 4, 9, 7}},
        TimeCase{"east_of_utc", "EET-2", 1336122420, {2012, 5, 4, 11, 7}},
        TimeCase{"west_of_utc", "EST5", 1336122420, {2012, 5, 4, 4, 7}},
        TimeCase{"summer_time", "CET-1CEST,M3.5.0,M10.5.0/3", 1336122420, {2012, 5, 4, 11, 7}},
        TimeCase{"half_hour_zone", "IST-5:30", 1336122420, {2012, 5, 4, 14, 37}},
        TimeCase{"before_1980", "UTC0", 315532799, {1979, 12, 31, 23, 59}},
        TimeCase{"before_epoch", "UTC0", -1, {1969, 12, 31, 23, 59}},
        TimeCase{"after_2107", "UTC0", 4354819200, {2108, 1, 1, 0, 0}},
        // Beyond what localtime_r can represent: still a date, never a failure.
        TimeCase{"far_future", "UTC0", 67768036191676800LL, {2147485548, 1, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrin
