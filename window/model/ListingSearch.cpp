#include "window/model/ListingSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "lister/names/CaseFold.h"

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
    Block block{};
    for (std::size_t i = 0; i < kBlock; ++i) block[i] = byte;
    return block;
}

// Appends the folding of `text` (a lone surrogate stays as it is) to `out`; with
// `from`, also appends for each unit appended the column of the character it comes
// from, and after the last one the text's length.
void AppendFolded(QStringView text, std::u16string& out, std::vector<qsizetype>* from) {
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n;) {
        char32_t point = text[at].unicode();
        qsizetype width = 1;
        if (point < 0x80) {
            // ASCII, most of every listing: only A-Z fold.
            out.push_back(point >= 'A' && point <= 'Z' ? char16_t(point + ('a' - 'A'))
                                                       : char16_t(point));
            if (from != nullptr) from->push_back(at);
            ++at;
            continue;
        }
        if (text[at].isHighSurrogate() && at + 1 < n && text[at + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[at], text[at + 1]);
            width = 2;
        }
        const FoldedChar folded = FoldCodePoint(point);
        for (std::size_t i = 0; i < folded.length; ++i) {
            const char32_t unit = folded.points[i];
            if (QChar::requiresSurrogates(unit)) {
                out.push_back(QChar::highSurrogate(unit));
                out.push_back(QChar::lowSurrogate(unit));
                if (from != nullptr) from->push_back(at);
            } else {
                out.push_back(char16_t(unit));
            }
            if (from != nullptr) from->push_back(at);
        }
        at += width;
    }
    if (from != nullptr) from->push_back(n);
}

}  // namespace

ListingSearch::ListingSearch(const QString& text, bool matchCase)
    : text_(text), matchCase_(matchCase) {
    for (std::size_t i = 0; i < fold_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(i);
        fold_[i] = !matchCase && byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
    }
    if (matchCase) {
        wanted_ = text;
    } else {
        std::u16string folded;
        AppendFolded(text, folded, nullptr);
        wanted_ = QString::fromUtf16(folded.data(), qsizetype(folded.size()));
    }
    // What an ASCII line would have to hold: the text itself, or its folding (which
    // may be ASCII even where the text is not, like the Kelvin sign's "k" or "ﬁ"'s
    // "fi").
    const bool ascii =
        std::all_of(wanted_.begin(), wanted_.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && !wanted_.isEmpty()) {
        ascii_ = wanted_.toStdString();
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

template <typename Use>
bool ListingSearch::forEachInDecoded(const QString& line, qsizetype column, Use&& use) const {
    const qsizetype n = wanted_.size();
    if (matchCase_) {
        for (qsizetype at = line.indexOf(wanted_, column, Qt::CaseSensitive); at >= 0;
             at = line.indexOf(wanted_, at + n, Qt::CaseSensitive)) {
            if (!use(at, n)) return false;
        }
        return true;
    }
    // The line's folding, and for each of its units the column it comes from.
    std::u16string folded;
    std::vector<qsizetype> from;
    folded.reserve(std::size_t(line.size()) + 8);
    from.reserve(std::size_t(line.size()) + 9);
    AppendFolded(line, folded, &from);
    const QStringView within(folded.data(), qsizetype(folded.size()));
    // From the folding of the first character at or after `column`.
    qsizetype next = std::lower_bound(from.begin(), from.end() - 1, column) - from.begin();
    for (qsizetype at; (at = within.indexOf(wanted_, next, Qt::CaseSensitive)) >= 0;) {
        // The match ends with the whole of the character its last unit comes from.
        const qsizetype last = at + n - 1;
        next = last + 1;
        while (next < within.size() && from[std::size_t(next)] == from[std::size_t(last)]) ++next;
        const qsizetype start = from[std::size_t(at)];
        if (!use(start, from[std::size_t(next)] - start)) return false;
    }
    return true;
}

std::vector<TextMatch> ListingSearch::matchesInLine(const QString& line) const {
    std::vector<TextMatch> matches;
    if (text_.isEmpty()) return matches;
    forEachInDecoded(line, 0, [&](qsizetype column, qsizetype length) {
        matches.push_back({{0, column}, length});
        return true;
    });
    return matches;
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
        return forEachInDecoded(line, column, [&](qsizetype at, qsizetype length) {
            return use(TextMatch{{run.firstLine, at}, length});
        });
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
            const TextPosition start{run.firstLine + local,
                                     static_cast<qsizetype>(at - lineStart(local))};
            if (!use(TextMatch{start, qsizetype(n)})) return false;
            offset = at + n;
        } else {
            offset = end;  // it runs into the next line: go on from there
            ++local;
            if (local >= run.lineCount) return true;
        }
    }
}

std::optional<TextMatch> ListingSearch::findForward(const LineStore& lines, TextPosition from,
                                                    qsizetype toLine) const {
    std::optional<TextMatch> found;
    lines.forEachRun(from.line, toLine, [&](const LineStore::LineRun& run) {
        return forEachMatch(run, from, [&](const TextMatch& match) {
            found = match;
            return false;
        });
    });
    return found;
}

std::optional<TextMatch> ListingSearch::findBackward(const LineStore& lines, TextPosition before,
                                                     qsizetype fromLine) const {
    // Block by block towards the start; in each, the last match before `before`.
    constexpr qsizetype kBlockLines = 8192;
    for (qsizetype high = std::min(before.line + 1, lines.lineCount()); high > fromLine;) {
        const qsizetype low = std::max(fromLine, high - kBlockLines);
        std::optional<TextMatch> last;
        lines.forEachRun(low, high, [&](const LineStore::LineRun& run) {
            return forEachMatch(run, {low, 0}, [&](const TextMatch& match) {
                if (match.start >= before) return false;
                last = match;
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
        return forEachMatch(run, {from, 0}, [&](const TextMatch&) {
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
        return forEachMatch(run, {line, 0}, [&](const TextMatch& match) {
            if (match.start.column >= column) return false;
            ++matches;
            return true;
        });
    });
    return matches;
}

}  // namespace tavrin
