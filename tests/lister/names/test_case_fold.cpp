// The case folding table against the CaseFolding.txt the build made it from (every
// code point), folding texts of UTF-8 and other bytes, the ranges patterns ask
// for, and reading UTF-8 strictly.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lister/names/CaseFold.h"
#include "lister/names/Utf8.h"

namespace tavrin {
namespace {

// The C and F lines of the file, read here on their own.
struct Unicode {
    std::string version;
    std::map<char32_t, std::vector<char32_t>> foldings;
};

Unicode ReadCaseFolding() {
    Unicode unicode;
    std::ifstream in(TAVRIN_CASE_FOLDING_TXT);
    std::string line;
    std::getline(in, line);
    const std::string head = "# CaseFolding-";
    if (line.rfind(head, 0) == 0)
        unicode.version = line.substr(head.size(), line.find(".txt") - head.size());
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, status, mapping;
        std::getline(fields, code, ';');
        std::getline(fields, status, ';');
        std::getline(fields, mapping, ';');
        if (status != " C" && status != " F") continue;
        std::vector<char32_t>& to = unicode.foldings[char32_t(std::stoul(code, nullptr, 16))];
        std::istringstream points(mapping);
        for (std::string point; points >> point;)
            to.push_back(char32_t(std::stoul(point, nullptr, 16)));
    }
    return unicode;
}

TEST(CaseFoldTable, IsTheUnicodeData) {
    const Unicode unicode = ReadCaseFolding();
    ASSERT_GT(unicode.foldings.size(), 1400u) << TAVRIN_CASE_FOLDING_TXT;
    EXPECT_EQ(CaseFoldingVersion(), unicode.version);
    int wrong = 0;
    for (char32_t point = 0; point <= 0x10FFFF && wrong < 10; ++point) {
        const auto found = unicode.foldings.find(point);
        const std::vector<char32_t> expected =
            found != unicode.foldings.end() ? found->second : std::vector<char32_t>{point};
        const FoldedChar folded = FoldCodePoint(point);
        const std::vector<char32_t> got(folded.points.begin(),
                                        folded.points.begin() + folded.length);
        if (got != expected) {
            ADD_FAILURE() << "U+" << std::hex << std::uppercase << std::uint32_t(point);
            ++wrong;
        }
    }
    // Past the code points, values fold to themselves.
    EXPECT_EQ(FoldCodePoint(0x110000).points[0], char32_t(0x110000));
    EXPECT_EQ(FoldCodePoint(0xFFFFFFFF).length, 1u);
}

struct FoldCase {
    const char* label;
    std::string text;
    std::string folded;
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.label; }

class Fold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Fold, Text) {
    std::string out = "kept:";
    AppendCaseFolded(GetParam().text, out);
    EXPECT_EQ(out, "kept:" + GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Fold,
    ::testing::Values(
        FoldCase{"empty", "", ""}, FoldCase{"ascii", "Hello, World 42!", "hello, world 42!"},
        FoldCase{"latin", "\xc3\x84pfel \xc3\x89T\xc3\x89", "\xc3\xa4pfel \xc3\xa9t\xc3\xa9"},
        FoldCase{"sharp_s_grows",
                 "Stra\xc3\x9f"
                 "e",
                 "strasse"},
        FoldCase{"ligature_grows", "\xef\xac\x83", "ffi"},
        FoldCase{"greek_sigmas", "\xce\xa3\xcf\x83\xcf\x82", "\xcf\x83\xcf\x83\xcf\x83"},
        FoldCase{"kelvin_shrinks_to_ascii", "\xe2\x84\xaa", "k"},
        FoldCase{"astral", "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},
        FoldCase{"three_points", "\xce\x90", "\xce\xb9\xcc\x88\xcc\x81"},
        FoldCase{"unfolded_stays", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        // Bytes that are not UTF-8 are kept, and the characters around them folded.
        FoldCase{"lone_bytes",
                 "A\xff"
                 "B\xfe",
                 "a\xff"
                 "b\xfe"},
        FoldCase{"cut_short", "\xc3", "\xc3"},
        FoldCase{"cut_short_then_letter",
                 "\xe2\x84"
                 "K",
                 "\xe2\x84"
                 "k"},
        FoldCase{"overlong", "\xc1\x81", "\xc1\x81"},  // "A" in two bytes, not UTF-8
        FoldCase{"surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
        FoldCase{"past_the_last", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Fold, SingleFoldingsOfARange) {
    std::vector<std::pair<char32_t, char32_t>> seen;
    const auto note = [&](char32_t from, char32_t to) { seen.emplace_back(from, to); };
    ForEachSingleFolding('A', 'Z', note);
    ASSERT_EQ(seen.size(), 26u);
    EXPECT_EQ(seen.front(), std::make_pair(char32_t('A'), char32_t('a')));
    EXPECT_EQ(seen.back(), std::make_pair(char32_t('Z'), char32_t('z')));
    seen.clear();
    ForEachSingleFolding('a', 'z', note);
    EXPECT_TRUE(seen.empty());
    // À to Þ but ×; ß (U+00DF) folds to two and is left out.
    ForEachSingleFolding(0xC0, 0xDF, note);
    EXPECT_EQ(seen.size(), 30u);
    for (const auto& [from, to] : seen) EXPECT_NE(from, char32_t(0xDF));
    seen.clear();
    ForEachSingleFolding(0x10400, 0x10401, note);
    EXPECT_EQ(seen,
              (std::vector<std::pair<char32_t, char32_t>>{{0x10400, 0x10428}, {0x10401, 0x10429}}));
}

struct Utf8Case {
    const char* label;
    std::string bytes;
    std::size_t length;  // of the first character; 0: not valid there
    char32_t point;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ReadsOneCharacter) {
    const Utf8Case& c = GetParam();
    char32_t point = 0x2A;
    EXPECT_EQ(ReadUtf8(c.bytes, 0, point), c.length);
    EXPECT_EQ(point, c.length > 0 ? c.point : char32_t(0x2A));
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
    if (c.length > 0) {
        std::string written;
        AppendUtf8(c.point, written);
        EXPECT_EQ(written, c.bytes.substr(0, c.length));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Utf8,
    ::testing::Values(Utf8Case{"ascii", "A", 1, 0x41}, Utf8Case{"two", "\xc3\xa9", 2, 0xE9},
                      Utf8Case{"three", "\xe2\x82\xac", 3, 0x20AC},
                      Utf8Case{"four", "\xf0\x9f\x98\x80", 4, 0x1F600},
                      Utf8Case{"last_code_point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
                      Utf8Case{"then_a_bad_byte", "\xc3\xa9\xff", 2, 0xE9},
                      Utf8Case{"empty", "", 0, 0}, Utf8Case{"continuation", "\x80", 0, 0},
                      Utf8Case{"lead_alone", "\xc3", 0, 0},
                      Utf8Case{"lead_then_ascii", "\xc3x", 0, 0},
                      Utf8Case{"overlong_two", "\xc0\x80", 0, 0},
                      Utf8Case{"overlong_three", "\xe0\x80\x80", 0, 0},
                      Utf8Case{"overlong_four", "\xf0\x80\x80\x80", 0, 0},
                      Utf8Case{"surrogate", "\xed\xb0\x80", 0, 0},
                      Utf8Case{"past_the_last", "\xf4\x90\x80\x80", 0, 0},
                      Utf8Case{"bad_third", "\xe2\x82x", 0, 0}, Utf8Case{"ff", "\xff", 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8, ReadsFromAnyPlace) {
    char32_t point = 0;
    EXPECT_EQ(ReadUtf8("x\xc3\xa9", 1, point), 2u);
    EXPECT_EQ(point, char32_t(0xE9));
    EXPECT_EQ(ReadUtf8("x", 1, point), 0u);
    EXPECT_EQ(ReadUtf8("x", 7, point), 0u);
    EXPECT_FALSE(IsValidUtf8("ok\xc3"));
    EXPECT_TRUE(IsValidUtf8("ok\xc3\xa9 \xe6\x97\xa5"));
}

}  // namespace
}  // namespace tavrin
