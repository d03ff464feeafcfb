// A shell pattern made to match names in either case: the pattern folded (CaseFold.h)
// so that, matched case-sensitively against a folded name, it matches where the
// pattern would match the name with letters in either case.
//
// What folding a pattern does:
// - Letters, outside brackets and escaped ("\A"), become their folding: "ΟΔΟΣ*" is
//   "οδοσ*", "STRASSE" is "strasse", "\ß" is "ss". "*", "?", "[" and "\" that a
//   folding would give are escaped (none does in today's Unicode).
// - "?" stands for one character of the folded name: "stra?e" does not match
//   "straße" (folded "strasse"), "stra??e" and "stra*e" do; likewise "?" matches
//   only half of "ﬁ" ("fi").
// - In a bracket expression each listed character stands for its folding: "[ÄB]" is
//   "[äb]". A listed character that folds to several ("[ß]", "[ﬁ]") cannot be one
//   character of a bracket: the pattern is made once with the bracket and once with
//   that folding in the bracket's place ("stra[ßx]e" matches "STRASSE" and "straXe").
//   In a negated bracket it is dropped (no folded name holds it): "[!ß]" is any one
//   character. Such copies are made for at most kMaxFoldedPatterns patterns; past
//   that, the listed characters that fold to several are left out of the brackets
//   that come after.
// - A range keeps its ends as typed and gains what its characters fold to: "[A-Z]"
//   matches "a" to "z" too, "[À-Þ]" matches "à" to "þ". Characters of a range that
//   fold to several ("ß" in "[ß-ÿ]") are not matched by their folding.
// - "[:upper:]" and "[:lower:]" both stand for every letter that has case (a folded
//   name holds lower case letters, and Cherokee's upper case ones).
// - "[=c=]" stands also for the class of c's folding; "[.c.]" stays as it is.
// - An unfinished bracket ("[x") is a "[" of its own, as fnmatch takes it.
// - Bytes that are not UTF-8 stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr std::size_t kMaxFoldedPatterns = 64;

// The folded patterns of `glob`: a folded name matches the pattern in either case
// when it matches any of them (fnmatch, case-sensitive). One pattern unless a
// bracket lists a character that folds to several; none when such brackets hold
// nothing else and are too many to copy the pattern for (it matches nothing then).
std::vector<std::string> FoldPattern(std::string_view glob);

}  // namespace tavrin
