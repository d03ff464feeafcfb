#include "window/model/ListingSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavrin {
namespace {

// How common a byte is in listings (names, paths, sizes, dates): the rarest byte
// of the text is the one looked for first, as fewer false starts are checked.
int commonness(unsigned char byte) {
    static constexpr std::string_view kLetters = "etaoinshrdlcumwfgypbvkjxqz";
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    if (const std::size_t at = kLetters.find(static_cast<char>(byte)); at != kLetters.npos)
        return 100 - 3 * static_cast<int>(at);
    if (byte >= '0' && byte <= '9') return 90;
    if (std::string_view("/. -_:\t").find(static_cast<char>(byte)) != std::string_view::npos)
        return 95;
    return 10;
}

// Sixteen bytes, compared all at once (SSE2 or NEON where the compiler has them).
using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Block);

Block loadBlock(const char* at) {
    Block block;
    std::memcpy(&block, at, kBlock);
    return block;
}

Block splat(unsigned char byte) {
    Block block;
    for (std::size_t i = 0; i < kBlock; ++i) block[i] = byte;
    return block;
}

}  // namespace

ListingSearch::ListingSearch(const QString& text, bool matchCase)
    : text_(text), matchCase_(matchCase) {
    for (std::size_t i = 0; i < fold_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(i);
        fold_[i] = !matchCase && byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
    }
    // What an ASCII line would have to hold: the text itself, or its case folding
    // (which may be ASCII even where the text is not, like the Kelvin sign's "k").
    const QString wanted = matchCase ? text : text.toCaseFolded();
    const bool ascii =
        std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && wanted.size() == text.size()) {
        ascii_ = wanted.toStdString();
        // The rarest byte (the later one of equals: in paths the end tells more than
        // the start), and the last byte, or the one before it.
        std::size_t rarest = 0;
        for (std::size_t i = 0; i < ascii_.size(); ++i) {
            if (commonness(static_cast<unsigned char>(ascii_[i])) <=
                commonness(static_cast<unsigned char>(ascii_[rarest])))
                rarest = i;
        }
        const std::size_t last = ascii_.size() - 1;
        probe_[0] = rarest;
        probe_[1] = rarest != last ? last : (last > 0 ? last - 1 : last);
    }
}

std::size_t ListingSearch::findAscii(std::string_view bytes, std::size_t from) const {
    const std::size_t n = ascii_.size();
    if (from > bytes.size() || bytes.size() - from < n) return std::string_view::npos;
    const char* const data = bytes.data();
    const std::size_t last = bytes.size() - n;  // the last place a match may start
    const auto matchesAt = [&](std::size_t at) {
        // From the end: lines share their starts (paths), so a near miss ends sooner.
        for (std::size_t k = n; k-- > 0;) {
            if (fold_[static_cast<unsigned char>(data[at + k])] !=
                static_cast<unsigned char>(ascii_[k]))
                return false;
        }
        return true;
    };
    // The probes' bytes, and what is ORed in to fold a letter's capital (0x20: it
    // maps only 'A'-'Z' onto 'a'-'z').
    unsigned char want[2];
    unsigned char fold[2];
    for (int i = 0; i < 2; ++i) {
        want[i] = static_cast<unsigned char>(ascii_[probe_[i]]);
        fold[i] = !matchCase_ && want[i] >= 'a' && want[i] <= 'z' ? 0x20 : 0;
    }
    std::size_t at = from;
    // Sixteen starts at a time while every byte they need is in `bytes`.
    const Block want0 = splat(want[0]);
    const Block want1 = splat(want[1]);
    const Block fold0 = splat(fold[0]);
    const Block fold1 = splat(fold[1]);
    for (; at <= last && last - at >= kBlock - 1; at += kBlock) {
        const Block hits = ((loadBlock(data + at + probe_[0]) | fold0) == want0) &
                           ((loadBlock(data + at + probe_[1]) | fold1) == want1);
        std::uint64_t half[2];
        std::memcpy(half, &hits, sizeof half);
        for (int h = 0; h < 2; ++h) {
            // Each lane is 0x00 or 0xFF: its lowest set bit tells the lane.
            for (std::uint64_t lanes = half[h]; lanes != 0;) {
                const int lane = __builtin_ctzll(lanes) / 8;
                const std::size_t start = at + 8 * std::size_t(h) + std::size_t(lane);
                if (matchesAt(start)) return start;
                lanes &= ~(std::uint64_t{0xFF} << (8 * lane));
            }
        }
    }
    for (; at <= last; ++at) {
        if ((static_cast<unsigned char>(data[at + probe_[0]]) | fold[0]) == want[0] &&
            (static_cast<unsigned char>(data[at + probe_[1]]) | fold[1]) == want[1] &&
            matchesAt(at))
            return at;
    }
    return std::string_view::npos;
}

qsizetype ListingSearch::findInDecoded(const QString& line, qsizetype column) const {
    return line.indexOf(text_, column, matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

template <typename Use>
bool ListingSearch::forEachMatch(const LineStore::LineRun& run, TextPosition from,
                                 Use&& use) const {
    if (text_.isEmpty()) return true;
    const bool within = from.line >= run.firstLine;
    qsizetype local = within ? from.line - run.firstLine : 0;
    qsizetype column = within ? from.column : 0;
    if (!run.ascii) {
        const std::string_view bytes = run.line(0);
        const QString line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        for (qsizetype at = findInDecoded(line, column); at >= 0;
             at = findInDecoded(line, at + length())) {
            if (!use(run.firstLine, at)) return false;
        }
        return true;
    }
    if (ascii_.empty()) return true;
    const std::string_view all = run.all();
    const auto lineStart = [&](qsizetype i) -> std::size_t {
        return (i == 0 ? run.base : run.ends[i - 1]) - run.base;
    };
    std::size_t offset = lineStart(local) + static_cast<std::size_t>(column);
    const std::size_t n = ascii_.size();
    while (true) {
        const std::size_t at = findAscii(all, offset);
        if (at == std::string_view::npos) return true;
        // The line the match starts in: the first whose end is past it.
        const std::uint32_t* line = std::upper_bound(run.ends + local, run.ends + run.lineCount,
                                                     static_cast<std::uint32_t>(run.base + at));
        local = line - run.ends;
        const std::size_t end = *line - run.base;
        if (at + n <= end) {
            if (!use(run.firstLine + local, static_cast<qsizetype>(at - lineStart(local))))
                return false;
            offset = at + n;
        } else {
            offset = end;  // it runs into the next line: go on from there
            ++local;
            if (local >= run.lineCount) return true;
        }
    }
}

std::optional<TextPosition> ListingSearch::findForward(const LineStore& lines, TextPosition from,
                                                       qsizetype toLine) const {
    std::optional<TextPosition> found;
    lines.forEachRun(from.line, toLine, [&](const LineStore::LineRun& run) {
        return forEachMatch(run, from, [&](qsizetype line, qsizetype column) {
            found = TextPosition{line, column};
            return false;
        });
    });
    return found;
}

std::optional<TextPosition> ListingSearch::findBackward(const LineStore& lines, TextPosition before,
                                                        qsizetype fromLine) const {
    // Block by block towards the start; in each, the last match before `before`.
    constexpr qsizetype kBlockLines = 8192;
    for (qsizetype high = std::min(before.line + 1, lines.lineCount()); high > fromLine;) {
        const qsizetype low = std::max(fromLine, high - kBlockLines);
        std::optional<TextPosition> last;
        lines.forEachRun(low, high, [&](const LineStore::LineRun& run) {
            return forEachMatch(run, {low, 0}, [&](qsizetype line, qsizetype column) {
                if (TextPosition{line, column} >= before) return false;
                last = TextPosition{line, column};
                return true;
            });
        });
        if (last) return last;
        high = low;
    }
    return std::nullopt;
}

qsizetype ListingSearch::count(const LineStore& lines, qsizetype from, qsizetype to) const {
    qsizetype matches = 0;
    lines.forEachRun(from, to, [&](const LineStore::LineRun& run) {
        return forEachMatch(run, {from, 0}, [&](qsizetype, qsizetype) {
            ++matches;
            return true;
        });
    });
    return matches;
}

qsizetype ListingSearch::countInLine(const LineStore& lines, qsizetype line,
                                     qsizetype column) const {
    qsizetype matches = 0;
    lines.forEachRun(line, line + 1, [&](const LineStore::LineRun& run) {
        return forEachMatch(run, {line, 0}, [&](qsizetype, qsizetype at) {
            if (at >= column) return false;
            ++matches;
            return true;
        });
    });
    return matches;
}

}  // namespace tavrin
