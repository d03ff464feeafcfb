// Positions and how a line is shown, without any widget: character offsets and
// positions over a store round trip (a line break one character, a surrogate pair
// never split, out-of-range offsets clamped), the word around a place, the display
// text of a line with its columns mapped both ways (characters that draw nothing
// marked, combining marks kept to a few a character), the column stops a listing's
// fields line up at, and the field widths summed from the font's table.
#include <QTest>
#include <array>
#include <string>
#include <vector>

#include "window/model/LineGeometry.h"
#include "window/model/LineStore.h"
#include "window/model/ShownBytes.h"

namespace {

using tavrin::TextPosition;

// "ab", "", "céd" (é two bytes, one unit), "x😀y" (the emoji four bytes, two units).
tavrin::LineStore sampleLines() {
    tavrin::LineStore lines(64);  // small chunks: the lines cross chunk borders
    for (const char* line : {"ab", "",
                             "c\xc3\xa9"
                             "d",
                             "x\xf0\x9f\x98\x80y"})
        lines.append(line);
    return lines;
}

constexpr char16_t kIsolate = 0x2068;
constexpr char16_t kPop = 0x2069;

// `fields` (TAB-separated) as MakeDisplayLine lays them out, between their isolates.
QString isolated(const QString& fields) {
    QString text = QChar(kIsolate);
    for (const QChar c : fields) {
        if (c == u'\t') text += QChar(kPop);
        text += c;
        if (c == u'\t') text += QChar(kIsolate);
    }
    return text + QChar(kPop);
}

}  // namespace

Q_DECLARE_METATYPE(TextPosition)

class LineGeometryTest : public QObject {
    Q_OBJECT

  private slots:
    void offsets_data() {
        QTest::addColumn<TextPosition>("position");
        QTest::addColumn<qsizetype>("offset");
        QTest::newRow("start") << TextPosition{0, 0} << qsizetype(0);
        QTest::newRow("end of the first line") << TextPosition{0, 2} << qsizetype(2);
        QTest::newRow("the empty line") << TextPosition{1, 0} << qsizetype(3);
        QTest::newRow("after a two-byte letter") << TextPosition{2, 2} << qsizetype(6);
        QTest::newRow("end of the third line") << TextPosition{2, 3} << qsizetype(7);
        QTest::newRow("before the pair") << TextPosition{3, 1} << qsizetype(9);
        QTest::newRow("after the pair") << TextPosition{3, 3} << qsizetype(11);
        QTest::newRow("end") << TextPosition{3, 4} << qsizetype(12);
    }

    // Both ways, every place that is one.
    void offsets() {
        QFETCH(TextPosition, position);
        QFETCH(qsizetype, offset);
        const tavrin::LineStore lines = sampleLines();
        QCOMPARE(tavrin::OffsetOf(lines, position), offset);
        QCOMPARE(tavrin::PositionAt(lines, offset), position);
    }

    // Offsets that are no place of their own: inside the pair, before the start,
    // past the end; and an empty store.
    void offsetsClamped_data() {
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<TextPosition>("position");
        QTest::newRow("between the halves of the pair") << qsizetype(10) << TextPosition{3, 3};
        QTest::newRow("before the start") << qsizetype(-5) << TextPosition{0, 0};
        QTest::newRow("past the end") << qsizetype(99) << TextPosition{3, 4};
    }

    void offsetsClamped() {
        QFETCH(qsizetype, offset);
        QFETCH(TextPosition, position);
        QCOMPARE(tavrin::PositionAt(sampleLines(), offset), position);
        const tavrin::LineStore empty;
        QCOMPARE(tavrin::PositionAt(empty, offset), TextPosition{});
        QCOMPARE(tavrin::OffsetOf(empty, position), qsizetype(0));
    }

    // Every offset of the text round trips through its position.
    void everyOffsetRoundTrips() {
        const tavrin::LineStore lines = sampleLines();
        for (qsizetype offset = 0; offset <= 12; ++offset) {
            if (offset == 10) continue;  // inside the pair
            QCOMPARE(tavrin::OffsetOf(lines, tavrin::PositionAt(lines, offset)), offset);
        }
    }

    void words_data() {
        QTest::addColumn<TextPosition>("at");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // "file_1.txt  naïve, x"
        QTest::newRow("a word with its underscore and digit") << TextPosition{0, 2} << 0 << 6;
        QTest::newRow("a dot alone") << TextPosition{0, 6} << 6 << 7;
        QTest::newRow("a run of blanks") << TextPosition{0, 10} << 10 << 12;
        QTest::newRow("a word beyond ASCII") << TextPosition{0, 14} << 12 << 17;
        QTest::newRow("past the end: the last character") << TextPosition{0, 99} << 19 << 20;
    }

    void words() {
        QFETCH(TextPosition, at);
        QFETCH(int, from);
        QFETCH(int, to);
        tavrin::LineStore lines;
        lines.append("file_1.txt  na\xc3\xafve, x");
        const auto [start, end] = tavrin::WordAround(lines, at);
        QCOMPARE(start, (TextPosition{0, from}));
        QCOMPARE(end, (TextPosition{0, to}));
    }

    // Each field between its isolates; columns and display places both ways.
    void displayMapping_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("display");  // of each column 0..length
        QTest::newRow("one field") << "abc" << QList<int>{1, 2, 3, 4};
        QTest::newRow("two fields") << "a\tbc" << QList<int>{1, 2, 5, 6, 7};
        QTest::newRow("an empty field between") << "a\t\tb" << QList<int>{1, 2, 5, 8, 9};
        QTest::newRow("empty") << "" << QList<int>{1};
    }

    void displayMapping() {
        QFETCH(QString, line);
        QFETCH(QList<int>, display);
        const tavrin::DisplayLine shown = tavrin::MakeDisplayLine(line);
        QCOMPARE(shown.length, line.size());
        QCOMPARE(shown.fieldCount(), line.count(QLatin1Char('\t')) + 1);
        QCOMPARE(shown.text.size(), line.size() + 2 * shown.fieldCount());
        for (qsizetype column = 0; column <= line.size(); ++column) {
            QCOMPARE(shown.toDisplay(column), display[column]);
            QCOMPARE(shown.toColumn(display[column]), column);
        }
        // The isolate marks are no places: each goes to the nearer end of its field.
        QCOMPARE(shown.toColumn(0), qsizetype(0));
        QCOMPARE(shown.toColumn(int(shown.text.size())), line.size());
        QCOMPARE(shown.text.front(), QChar(kIsolate));
        QCOMPARE(shown.text.back(), QChar(kPop));
    }

    // A field elided to its first units and "…": the hidden units map before the
    // ellipsis, or after it as a range's end, and places past it to the field's end.
    void elidedMapping_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qsizetype>>("keep");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("display");     // of each column 0..length
        QTest::addColumn<QList<int>>("displayEnd");  // as a range's end
        QTest::newRow("the first field")
            << "abcdef\tgh" << QList<qsizetype>{3} << isolated(QStringLiteral(u"abc\u2026\tgh"))
            << QList<int>{1, 2, 3, 4, 4, 4, 5, 8, 9, 10}
            << QList<int>{1, 2, 3, 4, 5, 5, 5, 8, 9, 10};
        QTest::newRow("the last field")
            << "ab\tcdefg" << QList<qsizetype>{-1, 2} << isolated(QStringLiteral(u"ab\tcd\u2026"))
            << QList<int>{1, 2, 3, 6, 7, 8, 8, 8, 9} << QList<int>{1, 2, 3, 6, 7, 8, 9, 9, 9};
        QTest::newRow("a field that fits stays whole")
            << "ab\tcd" << QList<qsizetype>{5, 2} << isolated(QStringLiteral("ab\tcd"))
            << QList<int>{1, 2, 3, 6, 7, 8} << QList<int>{1, 2, 3, 6, 7, 8};
    }

    void elidedMapping() {
        QFETCH(QString, line);
        QFETCH(QList<qsizetype>, keep);
        QFETCH(QString, text);
        QFETCH(QList<int>, display);
        QFETCH(QList<int>, displayEnd);
        tavrin::DisplayLine shown = tavrin::MakeDisplayLine(line);
        tavrin::Elide(shown, std::vector<qsizetype>(keep.begin(), keep.end()));
        QCOMPARE(shown.text, text);
        for (qsizetype column = 0; column <= line.size(); ++column) {
            QCOMPARE(shown.toDisplay(column), display[column]);
            QCOMPARE(shown.toDisplayEnd(column), displayEnd[column]);
            const bool hidden = display[column] != displayEnd[column];
            QCOMPARE(shown.isHidden(column), hidden);
            // A shown place maps back to its column.
            if (!hidden && (column == 0 || display[column] != display[column - 1]))
                QCOMPARE(shown.toColumn(display[column]), column);
        }
        for (qsizetype field = 0; field < shown.fieldCount(); ++field) {
            const QString whole = line.section(QLatin1Char('\t'), int(field), int(field));
            const bool elided =
                field < keep.size() && keep[field] >= 0 && keep[field] < whole.size();
            QCOMPARE(shown.isElided(field), elided);
            QCOMPARE(shown.fieldText(field).toString(),
                     elided ? whole.left(keep[field]) + QChar(0x2026) : whole);
        }
    }

    // Fields left out past the screen's edge: the text ends after the field before
    // them, the places before keep their display places, the later ones lie past
    // the text's end; an elided field before them stays elided.
    void cutFields() {
        tavrin::DisplayLine shown = tavrin::MakeDisplayLine(QStringLiteral("abcdef\tgh\tij"));
        tavrin::Elide(shown, {3});
        const tavrin::DisplayLine whole = shown;
        tavrin::CutFieldsFrom(shown, 2);
        QVERIFY(shown.cut);
        QCOMPARE(shown.text, isolated(QStringLiteral(u"abc\u2026\tgh")));
        for (qsizetype column = 0; column <= whole.length; ++column)
            QCOMPARE(shown.toDisplay(column), whole.toDisplay(column));
        QVERIFY(shown.toDisplay(whole.length) > shown.text.size());
        QCOMPARE(shown.fieldText(0).toString(), QStringLiteral(u"abc\u2026"));
        // Nothing to leave out: the first field, or past the last.
        for (const qsizetype first : {qsizetype(0), qsizetype(3)}) {
            tavrin::DisplayLine same = whole;
            tavrin::CutFieldsFrom(same, first);
            QVERIFY(!same.cut);
            QCOMPARE(same.text, whole.text);
        }
    }

    // Marks, one character for one, and each field's text alone.
    void marksAndFields() {
        const tavrin::DisplayLine shown =
            tavrin::MakeDisplayLine(QStringLiteral(u"a\u0001\tb\u202Ec"));
        QCOMPARE(shown.tabs, std::vector<qsizetype>{2});
        QCOMPARE(shown.fieldText(0).toString(), QStringLiteral(u"a\u2401"));
        QCOMPARE(shown.fieldText(1).toString(), QStringLiteral(u"b\u25C7c"));
        // Around the TAB: the end of field 0, then its pop, the TAB, the next isolate.
        QCOMPARE(shown.toColumn(shown.toDisplay(2) + 1), qsizetype(2));  // on the pop
        QCOMPARE(shown.toColumn(shown.toDisplay(2) + 2), qsizetype(3));  // on the isolate
    }

    // Characters that draw nothing (Unicode's format characters but those that draw a
    // sign) get the direction controls' mark, one unit for one: one outside the BMP
    // the mark and a grapheme joiner, which draws nothing and keeps the two one
    // character. Of the combining marks that stack on a character (non-spacing and
    // enclosing), three show; the others draw nothing. The folder box shows the
    // same text for the same bytes.
    void invisiblesAndPiledMarks_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");  // "%" stands for the mark, "+" for the joiner
        QTest::addColumn<bool>("inBox");     // the folder box shows the same
        const auto row = [](const char* name, const char16_t* line, const char16_t* shown,
                            bool inBox = true) {
            QTest::newRow(name) << QStringView(line).toString() << QStringView(shown).toString()
                                << inBox;
        };
        row("zero width space", u"zw\u200Bsp", u"zw%sp");
        row("zero width non-joiner", u"a\u200Cb", u"a%b");
        row("zero width joiner", u"a\u200Db", u"a%b");
        row("word joiner", u"a\u2060b", u"a%b");
        row("invisible times", u"a\u2062b", u"a%b");
        row("byte order mark", u"\uFEFFab", u"%ab");
        row("Arabic letter mark", u"a\u061Cb", u"a%b");
        row("soft hyphen", u"soft\u00ADhyphen", u"soft%hyphen");
        row("Mongolian vowel separator", u"a\u180Eb", u"a%b");
        row("interlinear annotation", u"\uFFF9a\uFFFAb\uFFFB", u"%a%b%");
        row("deprecated format", u"a\u206Ab", u"a%b");
        row("direction controls as before", u"a\u202Eb\u2066", u"a%b%");
        row("language tag", u"a\U000E0001b", u"a%+b");
        row("musical beam", u"a\U0001D173b", u"a%+b");
        row("Arabic number sign draws",
            u"\u0600"
            u"12",
            u"\u0600"
            u"12");
        row("end of ayah draws",
            u"\u06DD"
            u"1",
            u"\u06DD"
            u"1");
        row("Kaithi number sign draws",
            u"\U000110BD"
            u"1",
            u"\U000110BD"
            u"1");
        row("three accents stay", u"e\u0301\u0302\u0303", u"e\u0301\u0302\u0303");
        row("nine accents", u"e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301x",
            u"e\u0301\u0301\u0301++++++x", false);
        row("each character its own", u"e\u0300\u0301\u0302\u0303a\u0300\u0301\u0302\u0303",
            u"e\u0300\u0301\u0302+a\u0300\u0301\u0302+", false);
        row("each field its own", u"\u0300\u0301\u0302\u0303\t\u0300\u0301\u0302\u0303",
            u"\u0300\u0301\u0302+\t\u0300\u0301\u0302+", false);
        row("enclosing marks count", u"1\u20DD\u20DD\u20DD\u20DD", u"1\u20DD\u20DD\u20DD+", false);
        row("marks outside the BMP", u"a\U0001D167\U0001D167\U0001D167\U0001D167b",
            u"a\U0001D167\U0001D167\U0001D167++b", false);
        row("spacing marks do not stack", u"\u0915\u0903\u0903\u0903\u0903\u0903",
            u"\u0915\u0903\u0903\u0903\u0903\u0903");
        row("marks on a marked character", u"\u200B\u0301\u0301\u0301\u0301",
            u"%\u0301\u0301\u0301+", false);
    }

    void invisiblesAndPiledMarks() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(bool, inBox);
        shown.replace(QLatin1Char('%'), QChar(0x25C7)).replace(QLatin1Char('+'), QChar(0x034F));
        const tavrin::DisplayLine display = tavrin::MakeDisplayLine(line);
        QCOMPARE(display.text, isolated(shown));
        QCOMPARE(display.length, line.size());
        for (qsizetype column = 0; column <= line.size(); ++column)
            QCOMPARE(display.toColumn(display.toDisplay(column)), column);
        if (inBox) QCOMPARE(tavrin::ShownBytes(line.toUtf8()).text(), shown);
    }

    // Stops only move right, each after the widest field before it and the gap.
    void columnStops() {
        tavrin::ColumnStops stops;
        stops.setGap(2);
        QVERIFY(stops.note(0, 10));
        QVERIFY(!stops.note(0, 5));  // narrower: nothing moves
        QVERIFY(!stops.note(-1, 50));
        QVERIFY(stops.note(1, 7));
        QCOMPARE(stops.columnCount(), qsizetype(2));
        QCOMPARE(stops.start(0), 0.0);
        QCOMPARE(stops.start(1), 12.0);
        QCOMPARE(stops.tabPositions(), std::vector<qreal>{12});
        QCOMPARE(stops.textWidth(), 19.0);
        QVERIFY(stops.note(3, 4));  // a column seen before the one before it
        QCOMPARE(stops.widestField(2), 0.0);
        QCOMPARE(stops.tabPositions(), (std::vector<qreal>{12, 21, 23}));
        QCOMPARE(stops.textWidth(), 27.0);
        QVERIFY(stops.note(0, 11));
        QCOMPARE(stops.tabPositions(), (std::vector<qreal>{13, 22, 24}));
        stops.setGap(4);  // the widths stay
        QCOMPARE(stops.start(1), 15.0);
        stops.reset();
        QCOMPARE(stops.columnCount(), qsizetype(0));
        QCOMPARE(stops.textWidth(), 0.0);
        QVERIFY(stops.tabPositions().empty());
    }

    // ASCII from the table; others (and controls, shown as marks) measured; a field
    // that cannot be wider than its column is not measured at all.
    void fieldWidths() {
        std::array<qreal, 128> advances{};
        advances.fill(1);
        advances['W'] = 3;
        int measured = 0;
        const tavrin::FieldWidths widths(advances, 2, [&measured](QStringView text) {
            ++measured;
            return qreal(10 * text.size());
        });
        QCOMPARE(widths.widthOf("abW", true), 5.0);
        QCOMPARE(measured, 0);
        QCOMPARE(widths.widthOf("a\x01", true), 20.0);  // a control: its mark measured
        QCOMPARE(widths.widthOf("\xc3\xa9", false), 10.0);
        tavrin::ColumnStops stops;
        measured = 0;
        QVERIFY(widths.noteLine("abcdef\tx\t\xc3\xa9", false, stops));
        QCOMPARE(stops.widestField(0), 60.0);  // measured: not ASCII
        QCOMPARE(stops.widestField(2), 10.0);
        QVERIFY(!widths.noteLine("ab\tx", true, stops));  // each fits its column
        QVERIFY(widths.noteLine("ab\tWWWWW", true, stops));
        QCOMPARE(stops.widestField(1), 15.0);
    }
};

QTEST_APPLESS_MAIN(LineGeometryTest)
#include "test_linegeometry.moc"
