#include "lister/time/TimeText.h"

#include <time.h>

#include <cstdlib>

namespace tavrin {
namespace {

// Zero-padded to `width` digits.
void appendDigits(std::string& out, std::uint64_t value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = width - n; pad > 0; --pad) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

// "HH:MM:SS" of `time`.
void appendClock(std::string& out, const LocalTime& time) {
    appendDigits(out, static_cast<std::uint64_t>(time.hour), 2);
    out.push_back(':');
    appendDigits(out, static_cast<std::uint64_t>(time.minute), 2);
    out.push_back(':');
    appendDigits(out, static_cast<std::uint64_t>(time.second), 2);
}

// "YYYY-MM-DD", the year as AppendDateText writes it.
void appendDate(std::string& out, const LocalTime& time) {
    std::uint64_t year = static_cast<std::uint64_t>(time.year);
    if (time.year < 0) {
        out.push_back('-');
        year = 0 - year;
    }
    appendDigits(out, year, 4);
    out.push_back('-');
    appendDigits(out, static_cast<std::uint64_t>(time.month), 2);
    out.push_back('-');
    appendDigits(out, static_cast<std::uint64_t>(time.day), 2);
}

// strftime's text of `format` for `seconds`, %N replaced by `nanoseconds` first.
void appendFormatted(std::string& out, const std::string& format, std::int64_t seconds,
                     std::uint32_t nanoseconds) {
    // A blank first tells an empty result from a buffer too small (both give 0).
    std::string expanded = " ";
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'N') {
            appendDigits(expanded, nanoseconds, 9);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size()) {
            expanded.append(format, i, 2);  // "%%" stays whole
            ++i;
        } else {
            expanded.push_back(format[i]);
        }
    }
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    if (static_cast<std::int64_t>(t) != seconds || localtime_r(&t, &tm) == nullptr) {
        out.push_back('?');  // beyond what the C library converts
        return;
    }
    std::string text(expanded.size() * 4 + 64, '\0');
    for (int tries = 0; tries < 8; ++tries) {
        // The user's own +FORMAT is the point here; strftime takes no arguments to
        // mismatch, so a format that is not a literal is safe.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const std::size_t n = strftime(text.data(), text.size(), expanded.c_str(), &tm);
#pragma GCC diagnostic pop
        if (n > 0) {
            out.append(text, 1, n - 1);
            return;
        }
        text.resize(text.size() * 4);
    }
    out.push_back('?');  // more than a few megabytes of text: no time style
}

}  // namespace

void AppendUtcOffset(std::string& out, int secondsEast, bool colon) {
    out.push_back(secondsEast < 0 ? '-' : '+');
    const auto minutes = static_cast<std::uint64_t>(std::abs(secondsEast) / 60);
    appendDigits(out, minutes / 60, 2);
    if (colon) out.push_back(':');
    appendDigits(out, minutes % 60, 2);
}

void AppendTimeText(std::string& out, const FileTime& time, const TimeStyle& style,
                    std::string_view timeSeparator, LocalTimeCache& cache) {
    using Kind = TimeStyle::Kind;
    if (style.kind == Kind::kFormat) {
        appendFormatted(out, style.format, time.seconds, time.nanoseconds);
        return;
    }
    const LocalTime local = cache.convert(time.seconds);
    switch (style.kind) {
        case Kind::kDefault:
            AppendDateText(out, local, timeSeparator);
            return;
        case Kind::kLongIso:
            AppendDateText(out, local, ":");
            return;
        case Kind::kFullIso:
            appendDate(out, local);
            out.push_back(' ');
            appendClock(out, local);
            out.push_back('.');
            appendDigits(out, time.nanoseconds, 9);
            out.push_back(' ');
            AppendUtcOffset(out, local.utcOffset, false);
            return;
        case Kind::kIso8601:
            appendDate(out, local);
            out.push_back('T');
            appendClock(out, local);
            AppendUtcOffset(out, local.utcOffset, true);
            return;
        case Kind::kFormat:
            return;
    }
}

}  // namespace tavrin
