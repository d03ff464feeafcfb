// Local time as the date column shows it: the calendar arithmetic, the conversion
// from seconds since the epoch, and the column's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// A calendar date and time of day in local time, to the second, and the offset
// from UTC it was made with. The year is any year (it is not limited to
// 1980..2107).
struct LocalTime {
    std::int64_t year = 1970;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int hour = 0;       // 0..23
    int minute = 0;     // 0..59
    int second = 0;     // 0..60 (60: a leap second)
    int utcOffset = 0;  // seconds east of UTC
};

// Days since 1970-01-01 to a proleptic Gregorian date, for every int64 day count
// that fits; where localtime_r gives up, the date column is computed with it.
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

// Converts seconds since the epoch to local time (localtime_r, honouring TZ). Never
// fails: a time that localtime_r cannot convert is given in UTC, computed directly.
LocalTime ToLocalTime(std::int64_t secondsSinceEpoch);

// Appends "YYYY-MM-DD HH<sep>NN" to `out`. Years below 1000 are zero-padded to four
// digits, years past 9999 print all their digits, years before 0 get a leading "-".
void AppendDateText(std::string& out, const LocalTime& time, std::string_view timeSeparator);

}  // namespace tavrin
