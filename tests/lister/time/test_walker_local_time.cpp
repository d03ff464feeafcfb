// The walk's cached local-time conversion gives exactly what ToLocalTime gives, in
// zones with daylight saving, odd offsets and historic changes, whatever the order
// the times come in.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lister/time/LocalTimeCache.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

bool Same(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.utcOffset == b.utcOffset;
}

class CachedLocalTime : public ::testing::TestWithParam<const char*> {};

TEST_P(CachedLocalTime, MatchesToLocalTime) {
    test::ScopedTimeZone tz(GetParam());
    LocalTimeCache cache;
    std::vector<std::int64_t> times;
    // Every 7 minutes across two years with changes of offset (2021-2022), each
    // twice, so that hours are met again and trusted; then scattered times from
    // 1800 to 2400; then the edges.
    for (std::int64_t t = 1609459200; t < 1609459200 + 2 * 366 * 86400; t += 7 * 60 + 13) {
        times.push_back(t);
        times.push_back(t + 1);
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        times.push_back(static_cast<std::int64_t>(random() % 19000000000ull) - 5364662400);
    }
    for (const std::int64_t t : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX,
                                 std::int64_t{1} << 50, -(std::int64_t{1} << 50)}) {
        times.push_back(t);
        times.push_back(t);
    }
    int wrong = 0;
    for (const std::int64_t t : times) {
        if (!Same(cache.convert(t), ToLocalTime(t)) && ++wrong < 5) {
            ADD_FAILURE() << GetParam() << ": time " << t;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, CachedLocalTime,
                         ::testing::Values("UTC0", "Europe/Helsinki", "America/New_York",
                                           "Australia/Lord_Howe", "Asia/Kathmandu",
                                           "America/St_Johns", "right/Europe/Berlin",
                                           "EST5EDT,M3.2.0,M11.1.0"));

}  // namespace
}  // namespace tavrin
