#include "lister/time/LocalTime.h"

#include <time.h>

#include <charconv>
#include <cstring>

namespace tavrin {
namespace {

// Zero-padded to `width` digits after the sign; any int64, INT64_MIN included.
void appendPadded(std::string& out, std::int64_t value, int width) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        out.push_back('-');
        magnitude = 0 - magnitude;
    }
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
    (void)ec;
    for (int pad = width - static_cast<int>(end - digits); pad > 0; --pad) out.push_back('0');
    out.append(digits, end);
}

}  // namespace

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

LocalTime ToLocalTime(std::int64_t secondsSinceEpoch) {
    LocalTime result;
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm tm {};
    if (static_cast<std::int64_t>(t) == secondsSinceEpoch && localtime_r(&t, &tm) != nullptr) {
        result.year = static_cast<std::int64_t>(tm.tm_year) + 1900;
        result.month = tm.tm_mon + 1;
        result.day = tm.tm_mday;
        result.hour = tm.tm_hour;
        result.minute = tm.tm_min;
        result.second = tm.tm_sec;
        result.utcOffset = static_cast<int>(tm.tm_gmtoff);
        return result;
    }
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t rest = secondsSinceEpoch % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days, result.year, result.month, result.day);
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest / 60 % 60);
    result.second = static_cast<int>(rest % 60);
    return result;
}

void AppendDateText(std::string& out, const LocalTime& time, std::string_view timeSeparator) {
    const auto twoDigits = [](int v) { return v >= 0 && v <= 99; };
    if (time.year >= 0 && time.year <= 9999 && twoDigits(time.month) && twoDigits(time.day) &&
        twoDigits(time.hour) && twoDigits(time.minute) && timeSeparator.size() <= 8) {
        // The usual case, written in one piece: it runs once per listed entry.
        char text[32];
        const auto put2 = [&text](int at, int v) {
            text[at] = static_cast<char>('0' + v / 10);
            text[at + 1] = static_cast<char>('0' + v % 10);
        };
        const int year = static_cast<int>(time.year);
        put2(0, year / 100);
        put2(2, year % 100);
        text[4] = '-';
        put2(5, time.month);
        text[7] = '-';
        put2(8, time.day);
        text[10] = ' ';
        put2(11, time.hour);
        if (!timeSeparator.empty()) {
            std::memcpy(text + 13, timeSeparator.data(), timeSeparator.size());
        }
        const int at = 13 + static_cast<int>(timeSeparator.size());
        put2(at, time.minute);
        out.append(text, static_cast<std::size_t>(at) + 2);
        return;
    }
    appendPadded(out, time.year, 4);
    out.push_back('-');
    appendPadded(out, time.month, 2);
    out.push_back('-');
    appendPadded(out, time.day, 2);
    out.push_back(' ');
    appendPadded(out, time.hour, 2);
    out.append(timeSeparator);
    appendPadded(out, time.minute, 2);
}

}  // namespace tavrin
