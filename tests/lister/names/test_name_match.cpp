// Name patterns: shell rules over one name, case folding, the leading dot, and the
// ";"-separated lists typed into the window.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "lister/names/NameMatch.h"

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
        // Names that are not UTF-8 still match by their other characters.
        MatchCase{"invalid_name_star", "*.jpg", false, "bad\xff.jpg", false, true},
        MatchCase{"invalid_name_ignore_case", "*.JPG", true, "bad\xff.jpg", false, true},
        MatchCase{"invalid_name_miss", "*.png", true, "bad\xff.jpg", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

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
