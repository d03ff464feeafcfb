#include "lister/time/TimeSeparator.h"

#include <iconv.h>
#include <langinfo.h>

#include <cwchar>

namespace tavrin {
namespace {

// Length of the UTF-8 character starting at `s[0]`; 0 when it is not a whole,
// valid one.
std::size_t utf8CharacterLength(std::string_view s) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Length of the character starting at `s[0]` by the rules of `encoding`'s character
// set; 0 when it is not a whole, valid one.
std::size_t characterLength(std::string_view s, locale_t encoding) {
    if (encoding == nullptr) return utf8CharacterLength(s);
    const locale_t old = uselocale(encoding);
    std::mbstate_t state{};
    const std::size_t n = std::mbrlen(s.data(), s.size(), &state);
    uselocale(old);
    return n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) ? 0 : n;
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

// The character-set rules of the current LC_TIME locale, whose texts nl_langinfo
// gives in that set (LC_CTYPE may name another). Null when they cannot be had.
locale_t timeLocaleEncoding() {
    const char* name = setlocale(LC_TIME, nullptr);
    return newlocale(LC_CTYPE_MASK, name != nullptr ? name : "C", nullptr);
}

std::string readSeparator(locale_t encoding) {
    const char* formatText = nl_langinfo(T_FMT);
    if (formatText == nullptr || *formatText == '\0') return ":";
    const std::string format = formatText;  // the next call may reuse the buffer
    const char* ampm = nl_langinfo(T_FMT_AMPM);
    // Without the locale's rules a multibyte separator would be cut; ":" is safer.
    if (encoding == nullptr) return ":";
    return TimeSeparatorFromFormat(format, ampm != nullptr ? ampm : "", encoding);
}

// `text` in the character set `codeset` as UTF-8; empty when it cannot be converted.
std::string toUtf8(const std::string& text, const char* codeset) {
    const iconv_t cd = iconv_open("UTF-8", codeset);
    // iconv_open's failure value is (iconv_t)-1, as its manual gives it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};  // NOLINT(performance-no-int-to-ptr)
    std::string in = text;
    char out[64];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool flushed =
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1) || inLeft != 0 || !flushed) return {};
    return std::string(out, static_cast<std::size_t>(outPtr - out));
}

}  // namespace

std::string TimeSeparatorFromFormat(std::string_view format, std::string_view ampmFormat,
                                    locale_t encoding) {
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
            const std::size_t length = characterLength(after, encoding);
            if (length == 0) return ":";
            return std::string(after.substr(0, length));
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
    const locale_t encoding = timeLocaleEncoding();
    std::string separator = readSeparator(encoding);
    if (encoding != nullptr) freelocale(encoding);
    return separator;
}

std::string ReadLocaleTimeSeparatorUtf8() {
    const locale_t encoding = timeLocaleEncoding();
    if (encoding == nullptr) return ":";
    const std::string separator = readSeparator(encoding);
    const char* codeset = nl_langinfo_l(CODESET, encoding);
    std::string utf8 =
        toUtf8(separator, codeset != nullptr && *codeset ? codeset : "ANSI_X3.4-1968");
    freelocale(encoding);
    return utf8.empty() ? ":" : utf8;
}

}  // namespace tavrin
