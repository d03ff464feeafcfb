// Choosing entries by name: shell patterns (fnmatch) that admit or exclude names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One shell pattern over an entry's name: "*", "?", "[...]" and "\" as fnmatch
// takes them (the name never holds a "/"). With `ignoreCase`, letters match in
// either case, in any script: the name and the pattern are folded (CaseFold.h,
// FoldedPattern.h, which tells what that means for "?" and brackets) and then
// matched case-sensitively. With `literalToo` it also matches the name that is
// `glob` itself, its "*", "?", "[", "]" and "\" taken as plain characters (in
// either case with ignoreCase): text typed to find one entry may be its real name,
// "bracket[1].png" among them. A value: copies are independent and may be used by
// several threads at once.
class NamePattern {
  public:
    NamePattern() = default;
    // May throw std::bad_alloc.
    NamePattern(std::string glob, bool ignoreCase = false, bool literalToo = false);

    const std::string& glob() const { return glob_; }
    bool ignoreCase() const { return ignoreCase_; }
    bool literalToo() const { return literalToo_; }
    friend bool operator==(const NamePattern& a, const NamePattern& b) {
        return a.glob_ == b.glob_ && a.ignoreCase_ == b.ignoreCase_ &&
               a.literalToo_ == b.literalToo_;
    }

  private:
    friend bool MatchesPattern(const NamePattern&, std::string_view, bool);
    std::string glob_;
    bool ignoreCase_ = false;
    bool literalToo_ = false;
    std::vector<std::string> folded_;  // with ignoreCase_: FoldPattern(glob_), made once
    // With literalToo_ and a special character in glob_: the patterns that match
    // glob_'s own text (escaped, and folded with ignoreCase_).
    std::vector<std::string> literal_;
};

// Splits typed text such as "*.jpg; *.png" into its patterns: separated by ";",
// blanks around each taken off, empty ones dropped. "\;" is a ";" inside a pattern
// (it stays escaped, so the pattern matches a ";").
std::vector<std::string> SplitPatternList(std::string_view text);

// Whether `name` matches `pattern`. Without `hiddenToo` a leading "." of the name
// must be matched by a "." of the pattern ("*" and "?" and "[.]" do not match it),
// as a shell does; with it, "*" matches a leading "." too. A pattern that fnmatch
// cannot read matches its own text only, byte for byte (folded with ignoreCase).
// `name` holds no NUL byte.
bool MatchesPattern(const NamePattern& pattern, std::string_view name, bool hiddenToo);

// Whether `name` matches any of `patterns`.
bool MatchesAny(const std::vector<NamePattern>& patterns, std::string_view name, bool hiddenToo);

}  // namespace tavrin
