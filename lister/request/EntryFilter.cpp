/*
 * Parses the texts of size, time, type and extension conditions into values that can be compared,
 * and maps an entry's mode to the same type bits that the type words give. The size and time
 * parsers share small helpers that take a piece off the front of a string_view, so what remains is
 * what is still unread. A text that does not fit as a whole gives no value. Numbers with units are
 * checked against the int64 maximum before they are multiplied. Nothing is stored between calls,
 * but a date depends on the process's time zone through mktime.
 */
#include "lister/request/EntryFilter.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

namespace tavrin {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The digits at the start of `text`, taken off it; none without a digit or past kMax.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) ++digits;
    if (digits == 0) return std::nullopt;
    std::int64_t value = 0;
    // from_chars reports a value past the int64 maximum as an error, so 9223372036854775808 is
    // refused rather than wrapped, and `text` is left untouched.
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    if (error != std::errc() || end != text.data() + digits) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

// A number of exactly `digits` digits at the start of `text`, taken off it.
std::optional<int> TakeField(std::string_view& text, std::size_t digits) {
    if (text.size() < digits) return std::nullopt;
    // Cannot overflow with the widths asked for here, at most 4 digits.
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(digits);
    return value;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

// Takes YYYY-MM-DD, optionally followed by a space or "T" and HH:MM or HH:MM:SS, read as local
// time. Parts left out are zero, so a bare date means 00:00:00 of that day.
std::optional<TimeBound> ParseDate(std::string_view text) {
    const auto year = TakeField(text, 4);
    if (!year || !TakeChar(text, '-')) return std::nullopt;
    const auto month = TakeField(text, 2);
    if (!month || !TakeChar(text, '-')) return std::nullopt;
    const auto day = TakeField(text, 2);
    if (!day) return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (!text.empty()) {
        if (!TakeChar(text, ' ') && !TakeChar(text, 'T')) return std::nullopt;
        const auto h = TakeField(text, 2);
        if (!h || !TakeChar(text, ':')) return std::nullopt;
        const auto m = TakeField(text, 2);
        if (!m) return std::nullopt;
        hour = *h;
        minute = *m;
        if (TakeChar(text, ':')) {
            const auto s = TakeField(text, 2);
            if (!s) return std::nullopt;
            second = *s;
        }
        if (!text.empty()) return std::nullopt;
    }
    // Checked before mktime, which would carry values out of range into the next unit instead of
    // refusing them. Hour 24 and second 60 are refused too.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies on that date; 0 would have
    // the text read as standard time.
    tm.tm_isdst = -1;
    const std::time_t at = std::mktime(&tm);
    // A day past the month's end comes back as a day of the next month. (A time in
    // the hour a clock skips comes back an hour on: that moment is meant.)
    if (tm.tm_year != *year - 1900 || tm.tm_mon != *month - 1 || tm.tm_mday != *day) {
        return std::nullopt;
    }
    // The flag is false for a moment in seconds since the epoch, and true for a length of time, as
    // ParseDuration gives.
    return TimeBound{false, static_cast<std::int64_t>(at)};
}

struct Unit {
    std::string_view name;
    std::int64_t seconds;
};
constexpr std::int64_t kDay = 86400;
// Case counts here: "m" is a minute, "M" a month.
constexpr std::array<Unit, 22> kDurationUnits{{
    {"s", 1},           {"sec", 1},          {"second", 1},       {"seconds", 1}, {"m", 60},
    {"min", 60},        {"minute", 60},      {"minutes", 60},     {"h", 3600},    {"hr", 3600},
    {"hour", 3600},     {"hours", 3600},     {"d", kDay},         {"day", kDay},  {"days", kDay},
    {"w", 7 * kDay},    {"week", 7 * kDay},  {"weeks", 7 * kDay}, {"M", 2630016},  // 30.44 days
    {"month", 2630016}, {"months", 2630016}, {"y", 31557600},                      // 365.25 days
}};

std::optional<std::int64_t> UnitSeconds(std::string_view name) {
    // These two spellings are not in the table and count the same as its "y".
    if (name == "year" || name == "years") return 31557600;
    for (const Unit& unit : kDurationUnits) {
        if (unit.name == name) return unit.seconds;
    }
    return std::nullopt;
}

// Adds up pairs of number and unit: "1h 30m" gives 3600 + 1800 = 5400. Spaces may stand before a
// number or at the end, but not between a number and its unit, whose letters must follow at once.
// Pairs may come in any order and repeat.
std::optional<TimeBound> ParseDuration(std::string_view text) {
    std::int64_t total = 0;
    bool any = false;
    for (;;) {
        while (TakeChar(text, ' ')) {
        }
        if (text.empty()) break;
        const auto number = TakeNumber(text);
        if (!number) return std::nullopt;
        std::size_t letters = 0;
        while (letters < text.size() && IsLetter(text[letters])) ++letters;
        const auto unit = UnitSeconds(text.substr(0, letters));
        if (!unit) return std::nullopt;
        text.remove_prefix(letters);
        // Asks whether total + number * unit still fits by dividing the room left, which cannot
        // overflow; the sum itself could, and signed overflow is undefined.
        if (*number > (kMax - total) / *unit) return std::nullopt;
        total += *number * *unit;
        any = true;
    }
    // An empty text or one of spaces has no pair and is refused, unlike "0s", which gives 0.
    if (!any) return std::nullopt;
    return TimeBound{true, total};
}

}  // namespace

// Reads an optional sign, a number and a unit in either case: "+10KiB" means at least 10 * 1024 =
// 10240 bytes, "-2MB" at most 2000000. Without a sign the kind stays as SizeBound initialises it.
std::optional<SizeBound> ParseSizeBound(std::string_view text) {
    SizeBound bound;
    if (TakeChar(text, '+')) {
        bound.kind = SizeBound::Kind::kAtLeast;
    } else if (TakeChar(text, '-')) {
        bound.kind = SizeBound::Kind::kAtMost;
    }
    const auto number = TakeNumber(text);
    if (!number) return std::nullopt;
    std::string unit(text);
    for (char& c : unit) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The length test keeps a lone "b", a unit of its own, from being stripped to nothing.
    if (unit.size() > 1 && unit.back() == 'b') {  // "kb", "kib", never "bb"
        unit.pop_back();
        if (unit == "b") return std::nullopt;
    }
    static constexpr std::pair<std::string_view, std::int64_t> kUnits[] = {
        {"b", 1},
        {"k", 1000},
        {"m", 1000000},
        {"g", 1000000000},
        {"t", 1000000000000},
        {"ki", std::int64_t{1} << 10},
        {"mi", std::int64_t{1} << 20},
        {"gi", std::int64_t{1} << 30},
        {"ti", std::int64_t{1} << 40},
    };
    for (const auto& [name, factor] : kUnits) {
        if (name != unit) continue;
        if (*number > kMax / factor) return std::nullopt;
        bound.bytes = *number * factor;
        return bound;
    }
    return std::nullopt;
}

std::optional<TimeBound> ParseTimeBound(std::string_view text) {
    // A dash in fifth place selects a date. No valid duration is lost by this, as ParseDuration
    // accepts no dash anywhere.
    if (text.size() >= 5 && text[4] == '-' && IsDigit(text[0])) return ParseDate(text);
    return ParseDuration(text);
}

std::optional<std::uint32_t> ParseEntryType(std::string_view word) {
    static constexpr std::pair<std::string_view, TypeBits> kWords[] = {
        {"f", TypeBits::kFile},           {"file", TypeBits::kFile},
        {"d", TypeBits::kFolder},         {"dir", TypeBits::kFolder},
        {"directory", TypeBits::kFolder}, {"folder", TypeBits::kFolder},
        {"l", TypeBits::kLink},           {"link", TypeBits::kLink},
        {"symlink", TypeBits::kLink},     {"p", TypeBits::kFifo},
        {"pipe", TypeBits::kFifo},        {"fifo", TypeBits::kFifo},
        {"s", TypeBits::kSocket},         {"socket", TypeBits::kSocket},
        {"b", TypeBits::kBlockDevice},    {"block-device", TypeBits::kBlockDevice},
        {"c", TypeBits::kCharDevice},     {"char-device", TypeBits::kCharDevice},
    };
    for (const auto& [name, bit] : kWords) {
        if (name == word) return static_cast<std::uint32_t>(bit);
    }
    return std::nullopt;
}

std::uint32_t TypeBitOf(std::uint32_t mode, bool folder) {
    TypeBits bit = TypeBits::kFile;
    // The flag wins over the mode: an entry marked as a folder counts as one even when its mode
    // says link.
    if (folder) {
        bit = TypeBits::kFolder;
    } else {
        switch (mode & S_IFMT) {
            case S_IFDIR:
                bit = TypeBits::kFolder;
                break;
            case S_IFLNK:
                bit = TypeBits::kLink;
                break;
            case S_IFIFO:
                bit = TypeBits::kFifo;
                break;
            case S_IFSOCK:
                bit = TypeBits::kSocket;
                break;
            case S_IFBLK:
                bit = TypeBits::kBlockDevice;
                break;
            case S_IFCHR:
                bit = TypeBits::kCharDevice;
                break;
            // Regular files end up here, and so does a mode without kind bits, such as 0: both
            // keep kFile.
            default:
                break;
        }
    }
    return static_cast<std::uint32_t>(bit);
}

std::optional<std::string> ParseExtension(std::string_view text) {
    // Takes off one dot only: ".tar.gz" gives "tar.gz", "..gz" gives ".gz".
    if (!text.empty() && text[0] == '.') text.remove_prefix(1);
    // A file name cannot hold a slash or a NUL, so such an extension could never match. A text of
    // just "." is empty by now and refused as well.
    if (text.empty() || text.find('/') != std::string_view::npos ||
        text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace tavrin
