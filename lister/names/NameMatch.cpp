#include "lister/names/NameMatch.h"

#include <fnmatch.h>
#include <locale.h>

#include <cstring>

namespace tavrin {
namespace {

bool IsAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The C locale, made once: fnmatch in a multi-byte locale converts both texts to
// wide characters on every call (a few microseconds a name), while for ASCII text
// it matches the same in the C locale at a fraction of the cost.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

std::vector<std::string> SplitPatternList(std::string_view text) {
    std::vector<std::string> patterns;
    std::string current;
    const auto finish = [&] {
        std::size_t begin = 0, end = current.size();
        while (begin < end && IsBlank(current[begin])) ++begin;
        // A blank after a "\" is part of the pattern.
        while (end > begin && IsBlank(current[end - 1]) &&
               !(end - 1 > begin && current[end - 2] == '\\')) {
            --end;
        }
        if (end > begin) patterns.push_back(current.substr(begin, end - begin));
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            current.push_back(text[i]);
            current.push_back(text[++i]);
        } else if (text[i] == ';') {
            finish();
        } else {
            current.push_back(text[i]);
        }
    }
    finish();
    return patterns;
}

bool MatchesPattern(const NamePattern& pattern, std::string_view text, bool hiddenToo) {
    // fnmatch wants a terminated string; a thread's own copy keeps its room.
    thread_local std::string copy;
    copy.assign(text);
    const char* name = copy.c_str();
    const int flags = (pattern.ignoreCase ? FNM_CASEFOLD : 0) | (hiddenToo ? 0 : FNM_PERIOD);
    int result;
    const locale_t c = CLocale();
    if (c != nullptr && IsAscii(name) && IsAscii(pattern.glob.c_str())) {
        const locale_t old = uselocale(c);
        result = fnmatch(pattern.glob.c_str(), name, flags);
        uselocale(old);
    } else {
        result = fnmatch(pattern.glob.c_str(), name, flags);
    }
    if (result == 0) return true;
    if (result == FNM_NOMATCH) return false;
    return pattern.glob == name;  // a pattern fnmatch could not read
}

bool MatchesAny(const std::vector<NamePattern>& patterns, std::string_view name, bool hiddenToo) {
    for (const NamePattern& pattern : patterns) {
        if (MatchesPattern(pattern, name, hiddenToo)) return true;
    }
    return false;
}

}  // namespace tavrin
