// Name patterns: shell rules over one name, case folding, the leading dot, and the
// ";"-separated lists typed into the window.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "lister/names/NameMatch.h"
#include "tests/support/CaseFoldCases.h"

namespace tavrin {
namespace {

struct MatchCase {
    const char* label;
    std::string glob;
    bool ignoreCase;
    std::string name;
    bool hiddenToo;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.label; }

class Match : public ::testing::TestWithParam<MatchCase> {
  protected:
    // Names are UTF-8 here, as the file system hands them to a UTF-8 desktop.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(Match, AsTheShellMatches) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchesPattern({c.glob, c.ignoreCase}, c.name.c_str(), c.hiddenToo), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Match,
    ::testing::Values(
        MatchCase{"star_extension", "*.jpg", false, "photo.jpg", false, true},
        MatchCase{"star_other_extension", "*.jpg", false, "photo.jpeg", false, false},
        MatchCase{"exact_name", "notes.txt", false, "notes.txt", false, true},
        MatchCase{"question_mark", "img?.png", false, "img7.png", false, true},
        MatchCase{"question_mark_one_only", "img?.png", false, "img77.png", false, false},
        // Dots are plain characters, but a leading one must be matched by a dot.
        MatchCase{"two_dots", "*.tar.gz", false, "backup.tar.gz", false, true},
        MatchCase{"dot_is_literal", "a.c", false, "abc", false, false},
        MatchCase{"star_skips_leading_dot", "*", false, ".profile", false, false},
        MatchCase{"star_extension_skips_leading_dot", "*.gz", false, ".gz", false, false},
        MatchCase{"question_skips_leading_dot", "?x", false, ".x", false, false},
        MatchCase{"bracket_skips_leading_dot", "[.]x", false, ".x", false, false},
        MatchCase{"dot_pattern_matches_leading_dot", ".*", false, ".profile", false, true},
        MatchCase{"hidden_star_matches_leading_dot", "*", false, ".profile", true, true},
        MatchCase{"hidden_star_extension", "*.gz", false, ".gz", true, true},
        MatchCase{"inner_dot_matched_by_star", "a*", false, "a.b", false, true},
        // Brackets.
        MatchCase{"bracket_set", "[ab]*.txt", false, "b1.txt", false, true},
        MatchCase{"bracket_set_miss", "[ab]*.txt", false, "c1.txt", false, false},
        MatchCase{"bracket_range", "file[0-9].log", false, "file7.log", false, true},
        MatchCase{"bracket_negated", "[!ab]*", false, "c", false, true},
        MatchCase{"bracket_negated_miss", "[!ab]*", false, "a", false, false},
        MatchCase{"bracket_class", "[[:digit:]]*", false, "9lives", false, true},
        MatchCase{"escaped_brackets", "\\[draft\\]*", false, "[draft] plan", false, true},
        MatchCase{"brackets_are_a_set", "[draft]*", false, "[draft] plan", false, false},
        MatchCase{"unfinished_bracket_is_literal", "[x", false, "[x", false, true},
        MatchCase{"escaped_semicolon", "a\\;b", false, "a;b", false, true},
        // Case.
        MatchCase{"case_counts", "*.JPG", false, "photo.jpg", false, false},
        MatchCase{"ignore_case", "*.JPG", true, "photo.jpg", false, true},
        MatchCase{"ignore_case_both_ways", "*.jpg", true, "PHOTO.JPG", false, true},
        MatchCase{"ignore_case_in_brackets", "[a-c]x", true, "Bx", false, true},
        MatchCase{"non_ascii_case_counts", "\xc3\x84pfel*", false, "\xc3\xa4pfel.jpg", false,
                  false},
        MatchCase{"non_ascii_ignore_case", "\xc3\x84PFEL*", true, "\xc3\xa4pfel.jpg", false, true},
        MatchCase{"non_ascii_ignore_case_greek", "\xce\xa3*", true, "\xcf\x83\xce\xb1", false,
                  true},
        MatchCase{"non_ascii_question_is_one_letter", "?pfel", false, "\xc3\xa4pfel", false, true},
        // In either case by Unicode's full case folding (FoldedPattern.h).
        MatchCase{"fold_greek_word", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82", true,
                  "\xce\x9f\xce\x94\xce\x9f\xce\xa3", false, true},
        MatchCase{"fold_sharp_s_in_name", "STRASSE", true,
                  "stra\xc3\x9f"
                  "e",
                  false, true},
        MatchCase{"fold_sharp_s_in_pattern",
                  "*stra\xc3\x9f"
                  "e*",
                  true, "HAUPTSTRASSE 5", false, true},
        MatchCase{"fold_sharp_s_case_counts", "STRASSE", false,
                  "stra\xc3\x9f"
                  "e",
                  false, false},
        MatchCase{"fold_ligature_in_name", "file*", true, "\xef\xac\x81le.txt", false, true},
        MatchCase{"fold_question_is_one_folded_char", "stra?e", true,
                  "stra\xc3\x9f"
                  "e",
                  false, false},
        MatchCase{"fold_two_questions_for_sharp_s", "stra??e", true,
                  "stra\xc3\x9f"
                  "e",
                  false, true},
        MatchCase{"fold_question_is_half_a_ligature", "?le", true, "\xef\xac\x81le", false, false},
        MatchCase{"fold_bracket_sharp_s", "stra[\xc3\x9f]e", true, "STRASSE", false, true},
        MatchCase{"fold_bracket_sharp_s_or_x", "stra[\xc3\x9fx]e", true, "STRAXE", false, true},
        MatchCase{"fold_bracket_sharp_s_is_not_one_s", "stra[\xc3\x9f]e", true, "strase", false,
                  false},
        MatchCase{"fold_negated_sharp_s_any_one", "stra[!\xc3\x9f]se", true,
                  "stra\xc3\x9f"
                  "e",
                  false, true},
        MatchCase{"fold_negated_empty_keeps_leading_dot", "[!\xc3\x9f]x", true, ".x", false, false},
        MatchCase{"fold_bracket_letters",
                  "[\xc3\x84"
                  "B]pfel",
                  true, "\xc3\xa4pfel", false, true},
        MatchCase{"fold_range_capitals", "[A-Z]x", true, "bx", false, true},
        MatchCase{"fold_range_accented", "[\xc3\x80-\xc3\x9e]*", true, "\xc3\xb6rtchen", false,
                  true},
        MatchCase{"fold_range_keeps_its_own", "[Z-a]", true, "_", false, true},
        MatchCase{"fold_negated_range", "[!A-Z]*", true, "apfel", false, false},
        MatchCase{"fold_upper_class_lower_name", "[[:upper:]]*", true, "\xc3\xa4pfel", false, true},
        MatchCase{"fold_lower_class_upper_name", "[[:lower:]]*", true, "\xc3\x84PFEL", false, true},
        MatchCase{"fold_escaped_letter", "\\\xc3\x84pfel", true, "\xc3\xa4pfel", false, true},
        MatchCase{"fold_escaped_star_is_literal", "a\\*", true, "Ab", false, false},
        MatchCase{"fold_escaped_star_matches_star", "a\\*", true, "A*", false, true},
        MatchCase{"fold_unfinished_bracket", "[X", true, "[x", false, true},
        MatchCase{"fold_dotted_capital_i", "i*", true, "\xc4\xb0x", false, true},
        MatchCase{"fold_leading_dot_still_counts", "*", true, ".PROFILE", false, false},
        // Names that are not UTF-8 still match by their other characters.
        MatchCase{"invalid_name_star", "*.jpg", false, "bad\xff.jpg", false, true},
        MatchCase{"invalid_name_ignore_case", "*.JPG", true, "bad\xff.jpg", false, true},
        MatchCase{"invalid_name_miss", "*.png", true, "bad\xff.jpg", false, false},
        MatchCase{"invalid_pattern_and_name", "A\xff*", true, "a\xff.txt", false, true},
        MatchCase{"invalid_byte_is_no_letter", "a\xff*", true, "a\xfe.txt", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A pattern that also matches literally: the name that is its own text, specials
// and all, besides every name it matches as a pattern.
TEST(Match, LiteralToo) {
    struct Case {
        const char* glob;
        bool ignoreCase;
        const char* name;
        bool asPattern;  // without literalToo
        bool literally;  // with it
    };
    const Case cases[] = {
        {"bracket[1].png", false, "bracket[1].png", false, true},
        {"bracket[1].png", false, "bracket1.png", true, true},
        {"bracket[1].png", false, "bracket[2].png", false, false},
        {"Bracket[1].PNG", true, "bracket[1].png", false, true},
        {"Bracket[1].PNG", false, "bracket[1].png", false, false},
        {"a*b?", false, "a*b?", true, true},
        {"a\\b", false, "a\\b", false, true},
        {"a\\b", false, "ab", true, true},
        {"[draft] plan", true, "[DRAFT] Plan", false, true},
        {"\xc3\x84pfel[1]", true, "\xc3\xa4pfel[1]", false, true},
        {"notes.txt", false, "NOTES.TXT", false, false},
        {".[a]", false, ".[a]", false, true},
        {"STRASSE[1]", true,
         "stra\xc3\x9f"
         "e[1]",
         false, true},
    };
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern({c.glob, c.ignoreCase}, c.name, false), c.asPattern)
            << c.glob << " over " << c.name;
        EXPECT_EQ(MatchesPattern({c.glob, c.ignoreCase, true}, c.name, false), c.literally)
            << c.glob << " over " << c.name << ", literally too";
    }
    std::setlocale(LC_ALL, "C");
}

// The table the window's find bar runs too: "*TEXT*" in either case.
TEST(Match, SameCasesAsTheFindBar) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (const test::CaseFoldCase& c : test::CaseFoldCases()) {
        EXPECT_EQ(MatchesPattern({"*" + c.text + "*", true}, c.name, false), !c.matched.empty())
            << c.label;
        // The letters of a match count as typed when case counts.
        if (!c.matched.empty()) {
            EXPECT_TRUE(MatchesPattern({"*" + c.matched + "*", false}, c.name, false)) << c.label;
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST(Match, AnyOfSeveral) {
    const std::vector<NamePattern> photos{{"*.jpg", true}, {"*.png", true}};
    EXPECT_TRUE(MatchesAny(photos, "a.PNG", false));
    EXPECT_TRUE(MatchesAny(photos, "b.jpg", false));
    EXPECT_FALSE(MatchesAny(photos, "c.gif", false));
    EXPECT_FALSE(MatchesAny({}, "c.gif", false));
}

struct SplitCase {
    const char* label;
    std::string typed;
    std::vector<std::string> patterns;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, IntoPatterns) { EXPECT_EQ(SplitPatternList(GetParam().typed), GetParam().patterns); }

INSTANTIATE_TEST_SUITE_P(
    Lists, Split,
    ::testing::Values(SplitCase{"one", "*.jpg", {"*.jpg"}},
                      SplitCase{"two_with_blank", "*.jpg; *.png", {"*.jpg", "*.png"}},
                      SplitCase{"blanks_around", "  *.jpg\t;\t*.png  ", {"*.jpg", "*.png"}},
                      SplitCase{"inner_blank_kept", "my photo*", {"my photo*"}},
                      SplitCase{"empty_pieces_dropped", ";;*.a;  ;*.b;", {"*.a", "*.b"}},
                      SplitCase{"only_separators", " ; ; ", {}}, SplitCase{"empty", "", {}},
                      SplitCase{"escaped_separator", "a\\;b;c", {"a\\;b", "c"}},
                      SplitCase{"escaped_trailing_blank", "a\\ ;b", {"a\\ ", "b"}},
                      SplitCase{"brackets_kept", "[ab]*.txt;x?", {"[ab]*.txt", "x?"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrin
