/*
 * Turns a directory entry's raw values into the text of a listing: it decides whether an entry is
 * shown, converts its timestamp to a calendar date, and writes dates and escaped names. The append
 * functions add to the caller's string without clearing it, so a line can be built up piece by
 * piece. Whole lines are delegated to LineBuilder, and no state is kept here between calls.
 */
#include "lister/Listing.h"

#include <time.h>

#include <charconv>
#include <cstring>

#include "lister/LineBuilder.h"

namespace tavrin {
namespace {

// Zero-padded to `width` digits after the sign; any int64, INT64_MIN included.
void appendPadded(std::string& out, std::int64_t value, int width) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        out.push_back('-');
        // Negating in unsigned arithmetic is defined even for INT64_MIN, giving 2^63. The sign is
        // not counted in the width: -5 at width 4 becomes "-0005".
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
    // Shifts day 0 to 0000-03-01, so that a leap day falls at the end of its counting year. Day 0
    // (1970-01-01) becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence day 1, month
    // 1, year 369 + 1600 + 1 = 1970.
    z += 719468;
    // Division truncates toward zero, so negative values are biased first to round down; this
    // keeps doe within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps the final day of the
    // 400-year era in year 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March on repeat a 153-day pattern every five months, so mp is 0 for March and 11
    // for February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsShown(ShowMode mode, const FolderEntry& entry) {
    if (entry.name == "." || entry.name == "..") return false;
    switch (mode) {
        case kShowFiles:
            return !entry.isFolder();
        case kShowFolders:
            return entry.isFolder();
        case kShowFilesAndFolders:
            return true;
        default:
            return false;
    }
}

void AppendEscaped(std::string& out, std::string_view text) {
    // Nearly every name and path is free of control bytes: skip eight bytes at a
    // time up to the first word that may hold one (a byte below 0x20, or 0x7F).
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::size_t first = 0;
    for (; first + 8 <= text.size(); first += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + first, 8);
        const std::uint64_t xor7F = word ^ (0x7F * kOnes);
        // The subtraction sets a byte's high bit when it borrows, and masking with the inverted
        // word discards bytes that were already 0x80 or above. A borrow can also flag a
        // neighbouring byte, but only when the word does hold a match.
        if ((((word - 0x20 * kOnes) & ~word) | ((xor7F - kOnes) & ~xor7F)) & kHighs) break;
    }
    // Starts at 0, not at `first`, so the skipped prefix is copied with the first clean run.
    std::size_t start = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        out.append(text.data() + start, i - start);
        out.push_back('\\');
        // Three octal digits, high bits first: 0x1B gives \033.
        out.push_back(static_cast<char>('0' + ((c >> 6) & 7)));
        out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
        out.push_back(static_cast<char>('0' + (c & 7)));
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void AppendDateText(std::string& out, const LocalTime& time, std::string_view timeSeparator) {
    const auto twoDigits = [](int v) { return v >= 0 && v <= 99; };
    // Bounds what the fixed buffer must hold: at most 13 + 8 + 2 = 23 of its 32 bytes. Anything
    // else takes the padded path below, which has the same layout.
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
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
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

void AppendListingLine(std::string& out, const FolderEntry& entry, std::string_view folderFullPath,
                       const ListingColumns& columns, std::string_view timeSeparator,
                       LineStyle style) {
    // One line format: the walk's own builder, for one entry.
    LineBuilder builder(columns, std::string(timeSeparator), style);
    builder.setFolder(folderFullPath);
    builder.append(out, entry);
}

ListingLine BuildListingLine(const FolderEntry& entry, std::string_view folderFullPath,
                             const ListingColumns& columns, std::string_view timeSeparator,
                             LineStyle style) {
    ListingLine line;
    AppendListingLine(line, entry, folderFullPath, columns, timeSeparator, style);
    return line;
}

LocalTime ToLocalTime(std::int64_t secondsSinceEpoch) {
    LocalTime result;
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm tm {};
    // The round trip detects a time_t too narrow for the value.
    if (static_cast<std::int64_t>(t) == secondsSinceEpoch && localtime_r(&t, &tm) != nullptr) {
        result.year = static_cast<std::int64_t>(tm.tm_year) + 1900;
        result.month = tm.tm_mon + 1;
        result.day = tm.tm_mday;
        result.hour = tm.tm_hour;
        result.minute = tm.tm_min;
        return result;
    }
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t rest = secondsSinceEpoch % 86400;
    // Rounds down to the day before for times before the epoch: -1 gives day -1 and rest 86399, so
    // 1969-12-31 23:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days, result.year, result.month, result.day);
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest / 60 % 60);
    return result;
}

}  // namespace tavrin
