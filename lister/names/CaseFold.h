// Letters in either case: Unicode's full case folding (CaseFolding.txt, statuses C
// and F), the one folding that the find bar, --iname and the patterns typed into
// "Show:" all match by. Two texts are equal in either case when their foldings are:
// "ΟΔΟΣ" and "οδος" (both "οδοσ"), "STRASSE" and "straße" ("strasse"), "FILE" and
// "ﬁle" ("file"), "K" and the Kelvin sign ("k"). Folding is neither normalisation
// ("é" and "e" + U+0301 stay apart) nor a language's own rules (Turkish dotless i).
// Text is taken as UTF-8: a byte that is not part of a valid UTF-8 character stays
// as it is, and so is compared as the byte it is.
//
// The table is made when the program is built, from the CaseFolding.txt of Debian's
// unicode-data (MakeCaseFoldTable.cpp); CaseFoldingVersion() tells its Unicode version.
// Read-only: any thread may use it at any time.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin {

// What one character folds to: one to three code points.
struct FoldedChar {
    std::array<char32_t, 3> points{};  // the first `length` are used
    std::size_t length = 1;
};

// The folding of `point`; the code point itself when it has none (also for values
// that are not code points, such as lone surrogates).
FoldedChar FoldCodePoint(char32_t point);

// Appends the folding of `text` to `out`: each valid UTF-8 character's folding (as
// UTF-8), each other byte as it is.
void AppendCaseFolded(std::string_view text, std::string& out);

// Calls `use(from, to)`, in order, for each code point `from` between `first` and
// `last` (both included) that folds to the one code point `to` other than itself.
// (Code points that fold to several are left out.)
void ForEachSingleFolding(char32_t first, char32_t last,
                          const std::function<void(char32_t from, char32_t to)>& use);

// The Unicode version of the table built in, such as "15.0.0".
std::string_view CaseFoldingVersion();

}  // namespace tavrin
