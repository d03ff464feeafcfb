// Patterns folded for matching in either case: letters, escapes, brackets (listed
// characters, ranges, classes, the characters that fold to several) and the copies
// of the pattern those ask for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lister/names/FoldedPattern.h"

namespace tavrin {
namespace {

struct FoldedCase {
    const char* label;
    std::string glob;
    std::vector<std::string> folded;
};

void PrintTo(const FoldedCase& c, std::ostream* os) { *os << c.label; }

class Folded : public ::testing::TestWithParam<FoldedCase> {};

TEST_P(Folded, Pattern) { EXPECT_EQ(FoldPattern(GetParam().glob), GetParam().folded); }

INSTANTIATE_TEST_SUITE_P(
    Patterns, Folded,
    ::testing::Values(
        FoldedCase{"empty", "", {""}}, FoldedCase{"ascii", "*.JPG", {"*.jpg"}},
        FoldedCase{
            "greek", "\xce\x9f\xce\x94\xce\x9f\xce\xa3?", {"\xce\xbf\xce\xb4\xce\xbf\xcf\x83?"}},
        FoldedCase{"grows",
                   "STRA\xc3\x9f"
                   "E",
                   {"strasse"}},
        FoldedCase{"escaped_letter", "\\A\\\xc3\x84", {"a\xc3\xa4"}},
        FoldedCase{"escaped_sharp_s", "\\\xc3\x9f", {"ss"}},
        FoldedCase{"escaped_specials_stay_escaped", "\\*\\?\\[\\\\", {"\\*\\?\\[\\\\"}},
        FoldedCase{"trailing_backslash_kept", "A\\", {"a\\"}},
        FoldedCase{"unfinished_bracket", "[X", {"\\[x"}},
        FoldedCase{"unfinished_after_escape", "[X\\", {"\\[x\\"}},
        FoldedCase{"bracket_letters",
                   "[\xc3\x84"
                   "B]",
                   {"[\xc3\xa4"
                    "b]"}},
        FoldedCase{"bracket_first_member_is_bracket", "[]!-]", {"[\\]\\!\\-]"}},
        FoldedCase{"negation_kept", "[!A]", {"[!a]"}},
        FoldedCase{"caret_negation_kept", "[^A]", {"[^a]"}},
        FoldedCase{"negated_first_member_is_bracket", "[!]A]", {"[!\\]a]"}},
        FoldedCase{"escaped_in_bracket", "[\\]\\A]", {"[\\]a]"}},
        FoldedCase{"range_gains_foldings", "[A-C]", {"[A-Cabc]"}},
        FoldedCase{"range_of_lower_case_as_is", "[a-c]", {"[a-c]"}},
        FoldedCase{"range_escaped_ends", "[\\!-\\/]", {"[\\!-\\/]"}},
        FoldedCase{"reversed_range_as_is", "[C-A]", {"[C-A]"}},
        FoldedCase{"dash_last_is_member", "[A-]", {"[a\\-]"}},
        FoldedCase{"upper_class_either_case", "[[:upper:]]", {"[[:lower:][:upper:]]"}},
        FoldedCase{"lower_class_either_case", "[![:lower:]]", {"[![:lower:][:upper:]]"}},
        FoldedCase{"other_class_as_is", "[[:digit:]X]", {"[[:digit:]x]"}},
        FoldedCase{"equivalence_class_widened", "[[=A=]]", {"[[=A=][=a=]]"}},
        FoldedCase{"collating_symbol_as_is", "[[.A.]]", {"[[.A.]]"}},
        FoldedCase{"collating_range_as_is", "[[.A.]-Z]", {"[[.A.]-Z]"}},
        FoldedCase{"bracket_after_unfinished_class", "[[:x]", {"[\\[\\:x]"}},
        // Listed characters that fold to several: a copy of the pattern each.
        FoldedCase{"sharp_s_alone", "a[\xc3\x9f]b", {"assb"}},
        FoldedCase{"sharp_s_or_x", "[\xc3\x9fx]", {"[x]", "ss"}},
        FoldedCase{"ligatures",
                   "[\xef\xac\x81\xef\xac\x80"
                   "a]",
                   {"[a]", "fi", "ff"}},
        FoldedCase{
            "copies_multiply", "[\xc3\x9fx][\xef\xac\x81y]", {"[x][y]", "ss[y]", "[x]fi", "ssfi"}},
        FoldedCase{"negated_drops_them", "[!\xc3\x9fx]", {"[!x]"}},
        FoldedCase{"negated_left_empty_is_any", "[!\xc3\x9f]", {"?"}},
        FoldedCase{"range_leaves_them_out", "[\xc3\x9f-\xc3\xbf]", {"[\xc3\x9f-\xc3\xbf]"}},
        // Bytes that are not UTF-8 stay, in and out of brackets.
        FoldedCase{"invalid_bytes",
                   "A\xff[\xfe"
                   "B]",
                   {"a\xff[\xfe"
                    "b]"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Past kMaxFoldedPatterns copies, the characters that fold to several are left
// out of the brackets after: six "[ßx]" make 64 patterns, a seventh no more.
TEST(Folded, CopiesAreBounded) {
    std::string glob;
    for (int i = 0; i < 6; ++i) glob += "[\xc3\x9fx]";
    const std::vector<std::string> six = FoldPattern(glob);
    ASSERT_EQ(six.size(), kMaxFoldedPatterns);
    EXPECT_EQ(six.front(), "[x][x][x][x][x][x]");
    EXPECT_EQ(six.back(), "ssssssssssss");
    const std::vector<std::string> seven = FoldPattern(glob + "[\xc3\x9fx]");
    ASSERT_EQ(seven.size(), kMaxFoldedPatterns);
    EXPECT_EQ(seven.back(), "ssssssssssss[x]");
    // One such character alone in a bracket replaces it, however many patterns;
    // two of them alone past the bound leave nothing to match.
    EXPECT_EQ(FoldPattern(glob + "[\xc3\x9f]").size(), kMaxFoldedPatterns);
    EXPECT_TRUE(FoldPattern(glob + "[\xc3\x9f\xef\xac\x81]").empty());
}

}  // namespace
}  // namespace tavrin
