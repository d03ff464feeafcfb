// One table of typed texts and names for "letters in either case", run against the
// lister's name patterns (as --iname and the patterns typed into "Show:" take
// "*TEXT*") and the window's find bar search (ListingSearch without "match case"),
// so that the three agree on what matches.
#pragma once

#include <string>
#include <vector>

namespace tavrin::test {

struct CaseFoldCase {
    const char* label;
    std::string text;     // as typed, UTF-8; holds none of "*?[\"
    std::string name;     // a name's bytes
    std::string matched;  // the part of the name the find bar selects; empty: no match
};

inline const std::vector<CaseFoldCase>& CaseFoldCases() {
    static const std::vector<CaseFoldCase> cases{
        {"ascii", "readme", "README.md", "README"},
        {"accented_capitals", "\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9.txt", "\xc3\xa9t\xc3\xa9"},
        // οδος and ΟΔΟΣ; ς (final sigma) and Σ both fold to σ.
        {"greek_lower_finds_upper", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82",
         "\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\x9f\xce\x94\xce\x9f\xce\xa3"},
        {"greek_upper_finds_final_sigma", "\xce\x9f\xce\x94\xce\x9f\xce\xa3",
         "\xce\xb7 \xce\xbf\xce\xb4\xce\xbf\xcf\x82", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"},
        // ß folds to "ss" (full folding, not the simple one).
        {"double_s_finds_sharp_s", "STRASSE",
         "Hauptstra\xc3\x9f"
         "e 5",
         "stra\xc3\x9f"
         "e"},
        {"sharp_s_finds_double_s",
         "stra\xc3\x9f"
         "e",
         "STRASSE.txt", "STRASSE"},
        {"capital_sharp_s", "\xe1\xba\x9e", "gross", "ss"},
        // ﬁ (U+FB01) folds to "fi"; a part of a folding is the whole character.
        {"letters_find_ligature", "fi", "\xef\xac\x81le.txt", "\xef\xac\x81"},
        {"ligature_finds_letters", "\xef\xac\x81le", "PROFILE", "FILE"},
        {"half_a_ligature", "f", "\xef\xac\x81", "\xef\xac\x81"},
        {"kelvin_sign",
         "\xe2\x84\xaa"
         "elvin",
         "kelvin.txt", "kelvin"},
        {"long_s",
         "\xc5\xbf"
         "ave",
         "SAVE", "SAVE"},
        // Cherokee folds to its capitals: Ꭰ (U+13A0) and ꭰ (U+AB70).
        {"cherokee", "\xea\xad\xb0", "\xe1\x8e\xa0.txt", "\xe1\x8e\xa0"},
        // Beyond the BMP: 𐐀 (U+10400) and 𐐨 (U+10428).
        {"deseret", "\xf0\x90\x90\x80", "x\xf0\x90\x90\xa8\xf0\x90\x90\xa8", "\xf0\x90\x90\xa8"},
        // İ (U+0130) folds to i and U+0307.
        {"dotted_capital_i", "i\xcc\x87", "\xc4\xb0stanbul", "\xc4\xb0"},
        // Not normalisation: é precomposed and e with U+0301 stay apart.
        {"no_normalisation", "\xc3\xa9", "e\xcc\x81", ""},
        // Not Turkish: dotless ı (U+0131) folds to nothing else.
        {"no_turkish_rules", "\xc4\xb1", "I", ""},
        // Bytes that are not UTF-8 stay bytes: around a match, or in its way.
        {"invalid_bytes_around", "abc",
         "x\xff"
         "ABC\xfe",
         "ABC"},
        {"invalid_byte_between", "ab",
         "a\xff"
         "b",
         ""},
        {"no_match", "strasse", "strase", ""},
    };
    return cases;
}

}  // namespace tavrin::test
