#include "lister/names/NameMatch.h"

#include <fnmatch.h>
#include <locale.h>

#include <cstring>
#include <utility>

#include "lister/names/CaseFold.h"
#include "lister/names/FoldedPattern.h"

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

// fnmatch of a terminated pattern and name: 0 when they match, FNM_NOMATCH, or
// another value when the pattern cannot be read.
int Match(const char* glob, const char* name, int flags) {
    const locale_t c = CLocale();
    if (c != nullptr && IsAscii(name) && IsAscii(glob)) {
        const locale_t old = uselocale(c);
        const int result = fnmatch(glob, name, flags);
        uselocale(old);
        return result;
    }
    return fnmatch(glob, name, flags);
}

// Whether `glob` holds a character fnmatch does not take as itself.
bool HasSpecials(std::string_view glob) {
    return glob.find_first_of("*?[]\\") != std::string_view::npos;
}

// `glob` with each special character escaped: a pattern of its own text.
std::string Escaped(std::string_view glob) {
    std::string literal;
    for (const char ch : glob) {
        if (std::strchr("*?[]\\", ch) != nullptr) literal.push_back('\\');
        literal.push_back(ch);
    }
    return literal;
}

// Whether any of `globs` matches the terminated `name`; a glob fnmatch cannot read
// matches its own text only.
bool MatchesOne(const std::vector<std::string>& globs, const char* name, int flags) {
    for (const std::string& glob : globs) {
        const int result = Match(glob.c_str(), name, flags);
        if (result == 0 || (result != FNM_NOMATCH && glob == name)) return true;
    }
    return false;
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

NamePattern::NamePattern(std::string glob, bool ignoreCase, bool literalToo)
    : glob_(std::move(glob)), ignoreCase_(ignoreCase), literalToo_(literalToo) {
    if (ignoreCase_) folded_ = FoldPattern(glob_);
    if (!literalToo_ || !HasSpecials(glob_)) return;
    if (ignoreCase_) {
        literal_ = FoldPattern(Escaped(glob_));
    } else {
        literal_.push_back(Escaped(glob_));
    }
}

bool MatchesPattern(const NamePattern& pattern, std::string_view text, bool hiddenToo) {
    // fnmatch wants a terminated string; a thread's own copy keeps its room.
    thread_local std::string copy;
    copy.clear();
    if (pattern.ignoreCase_) {
        AppendCaseFolded(text, copy);
    } else {
        copy.assign(text);
    }
    const char* name = copy.c_str();
    const int flags = hiddenToo ? 0 : FNM_PERIOD;
    if (pattern.ignoreCase_) {
        if (MatchesOne(pattern.folded_, name, flags)) return true;
    } else {
        const int result = Match(pattern.glob_.c_str(), name, flags);
        if (result == 0) return true;
        if (result != FNM_NOMATCH)
            return pattern.glob_ == name;  // a pattern fnmatch could not read
    }
    return MatchesOne(pattern.literal_, name, flags);
}

bool MatchesAny(const std::vector<NamePattern>& patterns, std::string_view name, bool hiddenToo) {
    for (const NamePattern& pattern : patterns) {
        if (MatchesPattern(pattern, name, hiddenToo)) return true;
    }
    return false;
}

}  // namespace tavrin
