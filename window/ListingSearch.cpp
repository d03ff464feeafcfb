#include "window/ListingSearch.h"

#include <algorithm>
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

const char* findByte(const char* from, const char* end, char byte) {
    return from < end ? static_cast<const char*>(
                            std::memchr(from, byte, static_cast<std::size_t>(end - from)))
                      : nullptr;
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
        for (std::size_t i = 0; i < ascii_.size(); ++i) {
            if (commonness(static_cast<unsigned char>(ascii_[i])) <
                commonness(static_cast<unsigned char>(ascii_[anchor_])))
                anchor_ = i;
        }
    }
}

std::size_t ListingSearch::findAscii(std::string_view bytes, std::size_t from) const {
    const std::size_t n = ascii_.size();
    if (from > bytes.size() || bytes.size() - from < n) return std::string_view::npos;
    if (matchCase_) {
        const void* at = memmem(bytes.data() + from, bytes.size() - from, ascii_.data(), n);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data())
                  : std::string_view::npos;
    }
    // Candidates are the places of the anchor byte, in either case; each is checked
    // whole, folded.
    const char lower = ascii_[anchor_];
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    const char* end = bytes.data() + bytes.size() - (n - 1 - anchor_);
    const char* start = bytes.data() + from + anchor_;
    const char* nextLower = findByte(start, end, lower);
    const char* nextUpper = upper == lower ? nullptr : findByte(start, end, upper);
    while (nextLower || nextUpper) {
        const char* at = !nextUpper || (nextLower && nextLower < nextUpper) ? nextLower : nextUpper;
        const char* first = at - anchor_;
        std::size_t k = 0;
        while (k < n &&
               fold_[static_cast<unsigned char>(first[k])] == static_cast<unsigned char>(ascii_[k]))
            ++k;
        if (k == n) return static_cast<std::size_t>(first - bytes.data());
        if (at == nextLower) {
            nextLower = findByte(at + 1, end, lower);
        } else {
            nextUpper = findByte(at + 1, end, upper);
        }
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
