#include "lister/TimeSeparator.h"

#include <langinfo.h>

namespace tavrin {
namespace {

// Length of the UTF-8 character starting at `s[0]` (1 for a stray byte).
std::size_t characterLength(std::string_view s) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Expands the composite conversions that stand for an hour and a minute.
std::string expand(std::string_view format, std::string_view ampmFormat, int depth) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        const char c = format[i + 1];
        if (c == 'T') {
            out += "%H:%M:%S";
        } else if (c == 'R') {
            out += "%H:%M";
        } else if (c == 'r' && depth == 0) {
            out += expand(ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat, {}, depth + 1);
        } else {
            out.push_back('%');
            out.push_back(c);
        }
        ++i;
    }
    return out;
}

}  // namespace

std::string TimeSeparatorFromFormat(std::string_view format, std::string_view ampmFormat) {
    const std::string expanded = expand(format, ampmFormat, 0);
    const std::string_view f = expanded;
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        if (f[i] != '%') continue;
        std::size_t j = i + 1;
        // Flags and modifiers glibc accepts between "%" and the conversion.
        while (j < f.size() && (f[j] == 'E' || f[j] == 'O' || f[j] == '-' || f[j] == '_' ||
                                f[j] == '0' || f[j] == '^' || f[j] == '#')) {
            ++j;
        }
        if (j >= f.size()) break;
        const char conv = f[j];
        if (conv == 'H' || conv == 'I' || conv == 'k' || conv == 'l') {
            const std::string_view after = f.substr(j + 1);
            if (after.empty() || after[0] == '%') return ":";
            // A control character would break the listing's one-entry-a-line shape.
            const auto first = static_cast<unsigned char>(after[0]);
            if (first < 0x20 || first == 0x7F) return ":";
            return std::string(after.substr(0, characterLength(after)));
        }
        if (conv == '%') {
            i = j;  // a literal percent sign
            continue;
        }
        i = j;
    }
    return ":";
}

std::string ReadLocaleTimeSeparator() {
    const char* format = nl_langinfo(T_FMT);
    const char* ampm = nl_langinfo(T_FMT_AMPM);
    if (format == nullptr || *format == '\0') return ":";
    return TimeSeparatorFromFormat(format, ampm != nullptr ? ampm : "");
}

}  // namespace tavrin
