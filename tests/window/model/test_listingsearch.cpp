// Finding text in a listing's lines, checked against the plain way (decode every
// line, find the text, or its folding in the line's folding character by character,
// go on after each match's end): forward, backward, counted, at the first and last
// line, across chunk borders, with lines that run together in their bytes, with
// Unicode's full case folding (lengths that change, parts of a folding) and bytes
// that are not UTF-8; on long runs also against QString::indexOf; and the table of
// cases the lister's name patterns run too.
#include <QTest>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lister/names/CaseFold.h"
#include "tests/support/CaseFoldCases.h"
#include "window/model/LineStore.h"
#include "window/model/ListingSearch.h"

using tavrin::LineStore;
using tavrin::ListingSearch;
using tavrin::TextMatch;
using tavrin::TextPosition;

namespace {

using Lines = std::vector<std::string>;
using Matches = std::vector<TextMatch>;

// QString::indexOf: exact, or by Qt's own (simple) case folding.
Matches qtMatches(const Lines& lines, const QString& text, bool matchCase) {
    Matches matches;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        for (qsizetype at = line.indexOf(text, 0, cs); at >= 0;
             at = line.indexOf(text, at + text.size(), cs))
            matches.push_back({{qsizetype(i), at}, text.size()});
    }
    return matches;
}

// The full folding, one code point at a time: the line's characters (their
// columns and widths) and, for each code point of its folding, the character it
// comes from; the text's folding is looked for in it, and a match takes in the
// whole characters it touches.
Matches foldedMatches(const Lines& lines, const QString& text) {
    std::u32string wanted;
    for (const char32_t point : text.toUcs4()) {
        const tavrin::FoldedChar folded = tavrin::FoldCodePoint(point);
        wanted.append(folded.points.data(), folded.length);
    }
    Matches matches;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<qsizetype> column, width;
        std::vector<std::size_t> owner, firstOf;
        std::u32string folded;
        qsizetype at = 0;
        for (const char32_t point : QString::fromUtf8(lines[i]).toUcs4()) {
            const tavrin::FoldedChar f = tavrin::FoldCodePoint(point);
            firstOf.push_back(folded.size());
            for (std::size_t k = 0; k < f.length; ++k) owner.push_back(column.size());
            folded.append(f.points.data(), f.length);
            column.push_back(at);
            width.push_back(point >= 0x10000 ? 2 : 1);
            at += width.back();
        }
        firstOf.push_back(folded.size());
        for (std::size_t from = 0;;) {
            const std::size_t found = folded.find(wanted, from);
            if (found == std::u32string::npos) break;
            const std::size_t first = owner[found], last = owner[found + wanted.size() - 1];
            matches.push_back(
                {{qsizetype(i), column[first]}, column[last] + width[last] - column[first]});
            from = firstOf[last + 1];
        }
    }
    return matches;
}

Matches plainMatches(const Lines& lines, const QString& text, bool matchCase) {
    return matchCase ? qtMatches(lines, text, true) : foldedMatches(lines, text);
}

QString describe(const Matches& matches) {
    QStringList parts;
    for (const TextMatch& m : matches)
        parts << QStringLiteral("%1:%2+%3").arg(m.start.line).arg(m.start.column).arg(m.length);
    return parts.join(QLatin1Char(' '));
}

// The matches of one line, as matchesInLine gives them.
Matches ofLine(const Matches& matches, qsizetype line) {
    Matches of;
    for (const TextMatch& m : matches) {
        if (m.start.line == line) of.push_back({{0, m.start.column}, m.length});
    }
    return of;
}

}  // namespace

Q_DECLARE_METATYPE(Lines)

class ListingSearchTest : public QObject {
    Q_OBJECT

  private slots:
    void matches_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("expected");  // matches the plain way finds, as a check of the row
        const Lines mixed{"Alpha\tbeta", "ALPHA", "", "alphabet", "xalphax", "last alpha"};
        QTest::newRow("any case, first and last line") << mixed << "alpha" << false << 5;
        QTest::newRow("match case") << mixed << "ALPHA" << true << 1;
        QTest::newRow("a match never runs across a line end")
            << Lines{"ab", "cd", "abc", "d"} << "bc" << false << 1;
        QTest::newRow("lines that end in the text's start")
            << Lines{"xxa", "axx", "aa", "a", "a"} << "aa" << false << 1;
        QTest::newRow("matches do not overlap") << Lines{"aaaa", "aaaaa"} << "aa" << false << 4;
        QTest::newRow("rare letter in both cases")
            << Lines{"QZ qz Qz qZ", "zq", "Quiz"} << "qz" << false << 4;
        QTest::newRow("a TAB between fields")
            << Lines{"a.txt\t12", "a.txt 12"} << "txt\t1" << false << 1;
        QTest::newRow("accented capitals fold")
            << Lines{"\xc3\x89T\xc3\x89.txt", "\xc3\xa9t\xc3\xa9", "ete"} << "\u00e9t\u00e9"
            << false << 2;
        QTest::newRow("Greek, final sigma")
            << Lines{"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"}
            << "\u03bf\u03b4\u03bf\u03c3" << false << 2;
        QTest::newRow("Kelvin sign finds k in ASCII lines")
            << Lines{"Kilo", "kilo", "\xe2\x84\xaalo"} << "\u212a" << false << 3;
        QTest::newRow("non-ASCII text, ASCII lines")
            << Lines{"cafe", "caf\xc3\xa9"} << "caf\u00e9" << false << 1;
        QTest::newRow("bytes that are not UTF-8")
            << Lines{"bad\xff\xfe" "Alpha", "\xff" "alpha\xfe"} << "alpha" << false << 2;
        QTest::newRow("the replacement character finds bad bytes")
            << Lines{"bad\xff.txt", "good.txt"} << "\ufffd" << false << 1;
        QTest::newRow("astral letters")
            << Lines{"\xf0\x9f\x98\x80 x \xf0\x9f\x98\x80", "x"} << "\U0001F600" << true << 2;
        // Full folding: lengths that change, parts of a folding, whole characters.
        QTest::newRow("double s finds sharp s")
            << Lines{"Hauptstra\xc3\x9f" "e 5", "STRASSE", "strase"} << "STRASSE" << false << 2;
        QTest::newRow("sharp s finds double s") << Lines{"STRASSE",
                                                         "stra\xc3\x9f"
                                                         "e",
                                                         "strasse"}
                                                << "stra\u00dfe" << false << 3;
        QTest::newRow("letters find a ligature")
            << Lines{"\xef\xac\x81le.txt", "FILE", "profile"} << "fi" << false << 3;
        QTest::newRow("a ligature finds letters in ASCII lines")
            << Lines{"fi", "FI", "f i", "\xef\xac\x81"} << "\ufb01" << false << 3;
        QTest::newRow("a part of a folding takes the whole character")
            << Lines{"\xc3\x9f\xc3\x9f", "sss"} << "s" << false << 5;
        QTest::newRow("a folding across characters")
            << Lines{"s\xc3\x9f", "\xc3\x9fs", "ss"} << "sss" << false << 2;
        QTest::newRow("columns after foldings that grow")
            << Lines{"\xc3\x9f" "a \xc3\x9f" "A", "\xce\x90-a"} << "a" << false << 3;
        QTest::newRow("astral letters fold")
            << Lines{"\xf0\x90\x90\x80\xf0\x90\x90\xa8x"} << "\U00010428" << false << 2;
        QTest::newRow("no match") << mixed << "omega" << false << 0;
        QTest::newRow("text longer than every line") << Lines{"ab", "cd"} << "abcd" << false << 0;
    }

    void matches() {
        QFETCH(Lines, lines);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(int, expected);
        const Matches plain = plainMatches(lines, text, matchCase);
        QCOMPARE(int(plain.size()), expected);
        const ListingSearch search(text, matchCase);
        // One chunk; a chunk every line or two; a chunk per line.
        for (const qsizetype chunkBytes :
             {LineStore::kDefaultChunkBytes, qsizetype(7), qsizetype(1)}) {
            LineStore store(chunkBytes);
            for (const std::string& line : lines) store.append(line);
            const qsizetype count = store.lineCount();

            Matches forward;
            TextPosition from;
            while (const auto match = search.findForward(store, from, count)) {
                forward.push_back(*match);
                from = match->end();
            }
            QCOMPARE(describe(forward), describe(plain));

            Matches backward;
            TextPosition before = store.endPosition();
            before.column += 1;  // past the end: a match at the very end counts
            while (const auto match = search.findBackward(store, before, 0)) {
                backward.insert(backward.begin(), *match);
                before = match->start;
            }
            QCOMPARE(describe(backward), describe(plain));

            QCOMPARE(search.count(store, 0, count), qsizetype(plain.size()));
            for (qsizetype line = 0; line < count; ++line) {
                qsizetype inLine = 0;
                for (const TextMatch& p : plain) inLine += p.start.line == line ? 1 : 0;
                QCOMPARE(search.count(store, line, line + 1), inLine);
                QCOMPARE(search.countInLine(store, line, std::numeric_limits<qsizetype>::max()),
                         inLine);
                QCOMPARE(describe(search.matchesInLine(store.lineText(line))),
                         describe(ofLine(plain, line)));
            }
            // A match is found from its own place, not from one past it.
            for (const TextMatch& p : plain) {
                QCOMPARE(
                    describe({search.findForward(store, p.start, count).value_or(TextMatch{})}),
                    describe({p}));
                const auto after =
                    search.findForward(store, {p.start.line, p.start.column + 1}, count);
                QVERIFY(!after || after->start > p.start);
            }
        }
    }

    // Long runs of lines, where sixteen places are compared at once: matches at every
    // place of a block and in the bytes after the last whole block, texts longer
    // than a block, letters next to the bytes that differ from them only in the case
    // bit ('@' and '`', '[' and '{'), and many near misses sharing a start, as paths
    // do. Lines and texts come from a fixed seed; each is checked the plain way.
    void sameAsPlainOnLongRuns() {
        std::mt19937 random(20261216);
        const std::string alphabet = "aAbBkK@`[{zZ/.-\t09";
        const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
        Lines lines;
        for (int i = 0; i < 300; ++i) {
            std::string line = i % 3 == 0 ? "/home/user/kb/" : "";
            const std::size_t length = pick(70);
            for (std::size_t k = 0; k < length; ++k) line += alphabet[pick(alphabet.size())];
            if (i % 50 == 7) line += "\xc3\xa9";  // a line that is not ASCII now and then
            lines.push_back(line);
        }
        std::vector<QString> texts{QStringLiteral("a"),  QStringLiteral("@"),
                                   QStringLiteral("{"),  QStringLiteral("/home/user/kb/a"),
                                   QStringLiteral("zz"), QStringLiteral("\u00e9")};
        for (int i = 0; i < 40; ++i) {
            const std::string& line = lines[pick(lines.size())];
            if (line.empty()) continue;
            const std::size_t from = pick(line.size());
            QString text = QString::fromUtf8(line.substr(from, 1 + pick(24)));
            if (i % 2 == 0) text = text.toUpper();
            texts.push_back(text);
        }
        for (const QString& text : texts) {
            for (const bool matchCase : {false, true}) {
                // Without characters that fold to several, Qt's folding is the same.
                const Matches plain = plainMatches(lines, text, matchCase);
                QCOMPARE(describe(plain), describe(qtMatches(lines, text, matchCase)));
                const ListingSearch search(text, matchCase);
                for (const qsizetype chunkBytes : {LineStore::kDefaultChunkBytes, qsizetype(64)}) {
                    LineStore store(chunkBytes);
                    for (const std::string& line : lines) store.append(line);
                    Matches forward;
                    TextPosition from;
                    while (const auto match = search.findForward(store, from, store.lineCount())) {
                        forward.push_back(*match);
                        from = match->end();
                    }
                    const QByteArray what = text.toUtf8() + (matchCase ? " (match case)" : "");
                    QVERIFY2(describe(forward) == describe(plain), what.constData());
                    QCOMPARE(search.count(store, 0, store.lineCount()), qsizetype(plain.size()));
                }
            }
        }
    }

    // A range of lines stops the search: nothing is found past `toLine`, nor before
    // `fromLine` going back.
    void ranges() {
        LineStore store(16);
        for (int i = 0; i < 100; ++i) store.append(i % 10 == 9 ? "needle here" : "hay");
        const ListingSearch search(QStringLiteral("NEEDLE"), false);
        const TextMatch none{{-1, -1}, 0};
        const auto at = [](qsizetype line) { return TextMatch{{line, 0}, 6}; };
        QCOMPARE(search.findForward(store, {0, 0}, 9).value_or(none), none);
        QCOMPARE(search.findForward(store, {0, 0}, 10).value_or(none), at(9));
        QCOMPARE(search.findForward(store, {9, 1}, 100).value_or(none), at(19));
        QCOMPARE(search.findBackward(store, {99, 0}, 90).value_or(none), none);
        QCOMPARE(search.findBackward(store, {99, 0}, 89).value_or(none), at(89));
        QCOMPARE(search.count(store, 10, 50), qsizetype(4));
        QCOMPARE(search.countInLine(store, 9, 0), qsizetype(0));
        const ListingSearch empty(QString(), false);
        QVERIFY(!empty.findForward(store, {0, 0}, 100));
        QCOMPARE(empty.count(store, 0, 100), qsizetype(0));
        QVERIFY(empty.matchesInLine(QStringLiteral("hay")).empty());
    }

    // The table the lister's name patterns run too: a name as a line, the typed text
    // found in it (or not), and the whole matched text, whatever its length.
    void sameCasesAsNamePatterns() {
        for (const tavrin::test::CaseFoldCase& c : tavrin::test::CaseFoldCases()) {
            LineStore store;
            store.append(c.name);
            const ListingSearch search(QString::fromUtf8(c.text), false);
            const auto match = search.findForward(store, {0, 0}, 1);
            QVERIFY2(match.has_value() == !c.matched.empty(), c.label);
            if (!match) continue;
            QVERIFY2(store.lineText(0).mid(match->start.column, match->length) ==
                         QString::fromUtf8(c.matched),
                     c.label);
            // "Match case" finds only the letters as they are in the name.
            QVERIFY2(ListingSearch(QString::fromUtf8(c.matched), true).count(store, 0, 1) > 0,
                     c.label);
        }
    }
};

QTEST_APPLESS_MAIN(ListingSearchTest)
#include "test_listingsearch.moc"
