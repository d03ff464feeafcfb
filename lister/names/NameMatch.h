// Choosing entries by name: shell patterns (fnmatch) that admit or exclude names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One shell pattern over an entry's name: "*", "?", "[...]" and "\" as fnmatch
// takes them (the name never holds a "/").
struct NamePattern {
    std::string glob;
    bool ignoreCase = false;  // letters match in either case, non-ASCII ones too
                              // (as the locale's character set defines them)
    friend bool operator==(const NamePattern&, const NamePattern&) = default;
};

// Splits typed text such as "*.jpg; *.png" into its patterns: separated by ";",
// blanks around each taken off, empty ones dropped. "\;" is a ";" inside a pattern
// (it stays escaped, so the pattern matches a ";").
std::vector<std::string> SplitPatternList(std::string_view text);

// Whether `name` matches `pattern`. Without `hiddenToo` a leading "." of the name
// must be matched by a "." of the pattern ("*" and "?" and "[.]" do not match it),
// as a shell does; with it, "*" matches a leading "." too. A pattern that fnmatch
// cannot read (an unfinished "[") matches its own text only, byte for byte.
// `name` holds no NUL byte.
bool MatchesPattern(const NamePattern& pattern, std::string_view name, bool hiddenToo);

// Whether `name` matches any of `patterns`.
bool MatchesAny(const std::vector<NamePattern>& patterns, std::string_view name, bool hiddenToo);

}  // namespace tavrin
