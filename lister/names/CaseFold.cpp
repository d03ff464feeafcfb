/*
 * Folds text for matching in either case, using a table generated at build time. AppendCaseFolded
 * copies ASCII and undecodable bytes itself and passes other characters to FoldCodePoint, which
 * goes from block to row to an entry of kFoldings. ForEachSingleFolding walks that same list by
 * range instead.
 */
#include "lister/names/CaseFold.h"

#include <algorithm>
#include <cstdint>

#include "lister/names/Utf8.h"

namespace tavrin {
namespace {

struct FoldingEntry {
    char32_t from;
    char32_t to[3];  // unused places are 0
};

// kVersion, kRowBits, kBlocks, kFoldings, kRowOf, kRows: made at build time.
#include "CaseFoldTable.inc"

FoldedChar ToFolded(const FoldingEntry& entry) {
    FoldedChar folded;
    folded.length = 0;
    for (const char32_t point : entry.to) {
        if (point != 0) folded.points[folded.length++] = point;
    }
    return folded;
}

}  // namespace

FoldedChar FoldCodePoint(char32_t point) {
    if (point < 0x80) {
        // ASCII, by far the most common: only A-Z fold.
        FoldedChar folded;
        folded.points[0] = point >= 'A' && point <= 'Z' ? point + ('a' - 'A') : point;
        return folded;
    }
    // With 7 row bits, U+00DF gives block 1 and column 95. A block past the table's end has no
    // foldings, so the character is returned as it is.
    const std::uint32_t block = point >> kRowBits;
    if (block < kBlocks) {
        const std::uint16_t place = kRows[kRowOf[block]][point & ((1u << kRowBits) - 1)];
        // Places count from 1, leaving 0 free to mean no folding.
        if (place != 0) return ToFolded(kFoldings[place - 1]);
    }
    FoldedChar itself;
    itself.points[0] = point;
    return itself;
}

void AppendCaseFolded(std::string_view text, std::string& out) {
    out.reserve(out.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char byte = text[at];
        if (static_cast<unsigned char>(byte) < 0x80) {
            out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A'))
                                                     : byte);
            ++at;
            continue;
        }
        char32_t point;
        const std::size_t length = ReadUtf8(text, at, point);
        if (length == 0) {
            out.push_back(byte);  // not UTF-8: the byte itself
            ++at;
            continue;
        }
        const FoldedChar folded = FoldCodePoint(point);
        for (std::size_t i = 0; i < folded.length; ++i) AppendUtf8(folded.points[i], out);
        at += length;
    }
}

void ForEachSingleFolding(char32_t first, char32_t last,
                          const std::function<void(char32_t from, char32_t to)>& use) {
    // The binary search needs kFoldings ascending by `from`, which the generator's std::map
    // ensures.
    const FoldingEntry* entry =
        std::lower_bound(std::begin(kFoldings), std::end(kFoldings), first,
                         [](const FoldingEntry& e, char32_t point) { return e.from < point; });
    for (; entry != std::end(kFoldings) && entry->from <= last; ++entry) {
        // A zero second place means one code point, as the generator rejects zero within a
        // mapping.
        if (entry->to[1] == 0) use(entry->from, entry->to[0]);
    }
}

std::string_view CaseFoldingVersion() { return kVersion; }

}  // namespace tavrin
