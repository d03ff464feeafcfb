// Local time conversion and the locale's time separator.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "lister/time/LocalTime.h"
#include "lister/time/TimeSeparator.h"
#include "tests/support/TestTree.h"

extern char** environ;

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
    ::testing::Values(
        SeparatorCase{"colon", "%H:%M:%S", "", ":"},
        SeparatorCase{"finnish_dot", "%H.%M.%S", "", "."},
        SeparatorCase{"percent_T", "%T", "", ":"}, SeparatorCase{"percent_R", "%R", "", ":"},
        SeparatorCase{"percent_r_uses_ampm_format", "%r", "%I.%M.%S %p", "."},
        SeparatorCase{"twelve_hour", "%I:%M:%S %p", "", ":"},
        SeparatorCase{"k_and_l", "%k.%M", "", "."},
        SeparatorCase{"modifiers", "%OH\xe6\x99\x82%OM", "", "\xe6\x99\x82"},
        SeparatorCase{"padding_flag", "%-H h %M", "", " "},
        SeparatorCase{"text_before_hour", "at %H-%M", "", "-"},
        SeparatorCase{"literal_percent_skipped", "%%H%H_%M", "", "_"},
        SeparatorCase{"utf8_whole_character", "%H\xc3\xa5%M", "", "\xc3\xa5"},
        SeparatorCase{"utf8_four_bytes", "%H\xf0\x9f\x95\x90%M", "", "\xf0\x9f\x95\x90"},
        SeparatorCase{"utf8_cut_character_refused", "%H\xe6\x99", "", ":"},
        SeparatorCase{"stray_byte_refused", "%H\xbd%M", "", ":"},
        SeparatorCase{"no_separator", "%H%M", "", ":"},
        SeparatorCase{"no_hour", "%M minutes", "", ":"}, SeparatorCase{"empty", "", "", ":"},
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

// ko_KR.EUC-KR, a locale whose time separator takes two bytes ("%H\xbd\xc3 %M..."):
// the installed one, or one generated into a temporary folder for the test
// (through LOCPATH). Nothing when neither can be had.
class EucKrLocale {
  public:
    static constexpr char kName[] = "ko_KR.EUC-KR";

    EucKrLocale() {
        if (Available()) {
            ok_ = true;
            return;
        }
        const std::string output = folder_.path(kName);
        const char* argv[] = {"localedef", "-i", "ko_KR", "-f", "EUC-KR", output.c_str(), nullptr};
        pid_t pid = -1;
        int status = -1;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) ==
                0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            setenv("LOCPATH", folder_.root().c_str(), 1);
            ok_ = Available();
        }
    }
    ~EucKrLocale() { unsetenv("LOCPATH"); }
    bool ok() const { return ok_; }

  private:
    static bool Available() {
        const locale_t l = newlocale(LC_ALL_MASK, kName, nullptr);
        if (l == nullptr) return false;
        freelocale(l);
        return true;
    }
    test::TestTree folder_;
    bool ok_ = false;
};

constexpr char kEucKrSi[] = "\xbd\xc3";     // the hour sign, U+C2DC, in EUC-KR
constexpr char kUtf8Si[] = "\xec\x8b\x9c";  // the same in UTF-8

TEST(LocaleSeparator, MultibyteSeparatorIsTakenWhole) {
    EucKrLocale korean;
    if (!korean.ok()) {
        GTEST_SKIP() << "ko_KR.EUC-KR is not installed and localedef cannot make it (the setup "
                        "script generates it)";
    }
    const locale_t encoding = newlocale(LC_CTYPE_MASK, EucKrLocale::kName, nullptr);
    ASSERT_NE(encoding, nullptr);
    // Whole by the set's own rules, where UTF-8 rules would see a stray byte.
    EXPECT_EQ(TimeSeparatorFromFormat("%H\xbd\xc3 %M\xba\xd0", "", encoding), kEucKrSi);
    EXPECT_EQ(TimeSeparatorFromFormat("%H\xbd", "", encoding), ":");  // cut short
    freelocale(encoding);

    test::ScopedLocale in(EucKrLocale::kName);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(ReadLocaleTimeSeparator(), kEucKrSi);
    EXPECT_EQ(ReadLocaleTimeSeparatorUtf8(), kUtf8Si);
}

// The time texts are in LC_TIME's character set, whatever LC_CTYPE says.
TEST(LocaleSeparator, TimeCategoryDecidesTheCharacterSet) {
    EucKrLocale korean;
    if (!korean.ok()) GTEST_SKIP() << "ko_KR.EUC-KR cannot be had here";
    test::ScopedLocale in("C.UTF-8");
    ASSERT_TRUE(in.ok());
    ASSERT_NE(std::setlocale(LC_TIME, EucKrLocale::kName), nullptr);
    EXPECT_EQ(ReadLocaleTimeSeparator(), kEucKrSi);
    EXPECT_EQ(ReadLocaleTimeSeparatorUtf8(), kUtf8Si);
}

TEST(LocaleSeparator, Utf8FormOfSingleByteAndUtf8Locales) {
    {
        test::ScopedLocale in("C");
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(ReadLocaleTimeSeparatorUtf8(), ":");
    }
    test::ScopedLocale in("fi_FI.UTF-8");
    if (!in.ok()) GTEST_SKIP() << "fi_FI.UTF-8 is not generated on this machine";
    EXPECT_EQ(ReadLocaleTimeSeparatorUtf8(), ".");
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
