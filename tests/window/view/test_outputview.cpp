// The read-only output view: storage, export, selection by mouse and keyboard,
// clipboard and the context menu. Its display: test_outputview_display.cpp.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <string>

#include "tests/window/view/ShownOutputView.h"
#include "window/view/OutputView.h"
#include "window/view/OutputViewAccessible.h"

using tavrin::test::darkPixels;
using tavrin::test::fill;
using tavrin::test::Lines;
using tavrin::test::pointAt;
using tavrin::test::shownView;
using tavrin::test::textInterface;

namespace {

// The viewport point in the middle of the character at `offset`.
QPoint centreOf(OutputView& view, int offset) {
    // The accessible interface gives rectangles in screen coordinates, so the centre is mapped
    // back to the viewport, the space QTest's mouse events use. This needs the accessible factory
    // that initTestCase installs.
    const QRect global = textInterface(view)->characterRect(offset);
    return view.viewport()->mapFromGlobal(global.center());
}

// The text comes by value, so remove() edits a copy and the action keeps its own label: "&Copy"
// gives "Copy". Every ampersand goes, a doubled one included.
QString stripMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus _data supplies its
// rows, so such a pair must be renamed together. Tests of storage and lengths use a bare
// OutputView; those that send mouse or key events use shownView, since they need a laid-out
// widget. Character offsets run through the whole text in UTF-16 units, with one unit for each
// line break.
class TestOutputView : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first test. The factory has to be in place before textInterface first
    // asks for a view's interface, and the click interval holds for all the tests that follow.
    void initTestCase() {
        // As the application does (app/TavrinApplication).
        InstallOutputViewAccessibleFactory();
        // A generous interval so that a triple click is never taken for two clicks.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000);
    }

    void appendClearAndCount() {
        OutputView view;
        QCOMPARE(view.lineCount(), 0);
        fill(view, {"first", "", "third\tcolumn"});
        QCOMPARE(view.lineCount(), 3);
        QCOMPARE(view.lineText(0), QStringLiteral("first"));
        QCOMPARE(view.lineText(1), QString());
        QCOMPARE(view.lineText(2), QStringLiteral("third\tcolumn"));
        QCOMPARE(view.lineText(3), QString());
        QCOMPARE(view.lineText(-1), QString());

        // Selecting first makes clear() prove that it drops the selection too; a selection left
        // behind would point into lines that are gone.
        view.selectAll();
        view.clear();
        QCOMPARE(view.lineCount(), 0);
        QVERIFY(!view.hasSelection());
        QCOMPARE(view.text("\r\n"), QByteArray());

        // Lines added after a clear are numbered from 0 again.
        fill(view, {"again"});
        QCOMPARE(view.lineCount(), 1);
        QCOMPARE(view.lineText(0), QStringLiteral("again"));
    }

    void manyLinesKeepTheirBytes() {
        OutputView view;
        QByteArray expected;
        for (int i = 0; i < 100000; ++i) {
            const std::string line = "entry " + std::to_string(i) + "\t" + std::string(i % 50, 'x');
            view.appendLine(line);
            expected += QByteArray::fromStdString(line) + "\n";
        }
        QCOMPARE(view.lineCount(), 100000);
        QCOMPARE(view.lineText(99999),
                 QString::fromStdString("entry 99999\t" + std::string(49, 'x')));
        // The export is compared whole, byte for byte, with a terminator after each line, the last
        // included.
        QVERIFY(view.text("\n") == expected);
    }

    void text_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QByteArray>("terminator");
        QTest::addColumn<QByteArray>("expected");
        // The terminator follows each line and does not just separate them: no lines give no bytes
        // at all, while one blank line gives a lone terminator.
        QTest::newRow("no lines") << Lines{} << QByteArray("\r\n") << QByteArray();
        QTest::newRow("one line") << Lines{"a"} << QByteArray("\r\n") << QByteArray("a\r\n");
        QTest::newRow("empty lines count too")
            << Lines{"x", "", "y\tz"} << QByteArray("\r\n") << QByteArray("x\r\n\r\ny\tz\r\n");
        QTest::newRow("one empty line") << Lines{""} << QByteArray("\r\n") << QByteArray("\r\n");
        // text() hands out the stored bytes untouched, the invalid 0xff too. utf8Text() differs
        // from it in just this case.
        QTest::newRow("bytes stay raw") << Lines{"caf\xc3\xa9", "bad \xff"} << QByteArray("\r\n")
                                        << QByteArray("caf\xc3\xa9\r\nbad \xff\r\n");
        QTest::newRow("other terminator")
            << Lines{"a", "b"} << QByteArray("\n") << QByteArray("a\nb\n");
    }
    void text() {
        QFETCH(Lines, lines);
        QFETCH(QByteArray, terminator);
        QFETCH(QByteArray, expected);
        OutputView view;
        fill(view, lines);
        QCOMPARE(view.text({terminator.constData(), std::size_t(terminator.size())}), expected);
    }

    // The rows give the rule for exporting as UTF-8: valid sequences pass unchanged, and a bad
    // byte becomes U+FFFD, which is the three bytes ef bf bd.
    void utf8Text_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii as is") << Lines{"a", "b\tc"} << QByteArray("a\r\nb\tc\r\n");
        QTest::newRow("valid utf-8 as is") << Lines{"caf\xc3\xa9", "\xe6\x97\xa5"}
                                           << QByteArray("caf\xc3\xa9\r\n\xe6\x97\xa5\r\n");
        QTest::newRow("bad byte replaced, rest kept")
            << Lines{"ok", "bad \xff end", "caf\xc3\xa9"}
            << QByteArray("ok\r\nbad \xef\xbf\xbd end\r\ncaf\xc3\xa9\r\n");
        // Each bad byte is replaced on its own, not the run as one: two bytes in, six out, then
        // the line end. The output can thus be longer than the stored text.
        QTest::newRow("two bad bytes, two replacements")
            << Lines{"\xfe\xff"} << QByteArray("\xef\xbf\xbd\xef\xbf\xbd\r\n");
        QTest::newRow("no lines") << Lines{} << QByteArray();
    }
    void utf8Text() {
        QFETCH(Lines, lines);
        QFETCH(QByteArray, expected);
        OutputView view;
        fill(view, lines);
        const QByteArray got = view.utf8Text("\r\n");
        QCOMPARE(got, expected);
        // Checks the promise itself, apart from the expected bytes, so a row with a mistaken
        // expectation could not let invalid output through.
        QVERIFY(got.isValidUtf8());
    }

    void invalidUtf8IsShownAndPainted() {
        // In order: two stray bytes, a lead byte with nothing after it, a three-byte sequence cut
        // short, a valid four-byte character, and two control characters. The last line has no
        // text check and is there to be painted and copied.
        const Lines lines{"ok\xff\xfe", "\xc3", "x\xe2\x82", "\xf0\x9d\x84\x9e clef",
                          "\x01\x7f ctl"};
        auto host = shownView(lines);
        // QVERIFY leaves the test function when it fails, so the view is not dereferenced if it
        // could not be shown.
        QVERIFY(host);
        OutputView* view = host->get();
        QCOMPARE(view->lineText(0), QStringLiteral(u"ok\uFFFD\uFFFD"));
        QCOMPARE(view->lineText(1), QStringLiteral(u"\uFFFD"));
        // Only the start is compared: whether the two bytes of the cut-off sequence become one
        // U+FFFD or two is left open here.
        QVERIFY(view->lineText(2).startsWith(QStringLiteral(u"x\uFFFD")));
        QCOMPARE(view->lineText(3), QStringLiteral(u"\U0001D11E clef"));
        view->selectAll();
        // Painting happens with everything selected, so invalid text goes through the drawing of
        // the selection as well.
        QVERIFY(darkPixels(view->viewport()->grab().toImage()) > 0);
        const QString selected = view->selectedText();
        QVERIFY(selected.contains(QChar::ReplacementCharacter));
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        // Other programs get valid UTF-8, never the bad bytes themselves.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QVERIFY(QByteArrayView(mime->data(QStringLiteral("text/plain"))).isValidUtf8());
    }

    void selectionLength_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("empty") << Lines{} << qsizetype(0);
        QTest::newRow("one empty line") << Lines{""} << qsizetype(0);
        // A selection has a break between lines but none after the last, unlike text(), which ends
        // each line. Two blank lines therefore count 1, and "ab" with "cde" counts 2 + 1 + 3 = 6.
        QTest::newRow("two empty lines: one break") << Lines{"", ""} << qsizetype(1);
        QTest::newRow("ascii") << Lines{"ab", "cde"} << qsizetype(6);
        // U+00E9 is one UTF-16 unit, U+1D11E two, each bad byte one U+FFFD.
        QTest::newRow("stray bytes, one character each")
            << Lines{"caf\xe9", "\xc3"} << qsizetype(6);
        // The four lines measure 1, 3, 2 and 1 units, which with three breaks makes 10. Counting
        // bytes or whole characters would give other numbers.
        QTest::newRow("multi-byte")
            << Lines{"\xc3\xa9", "\xf0\x9d\x84\x9ex", "\xff\xfe", "z"} << qsizetype(10);
    }
    void selectionLength() {
        QFETCH(Lines, lines);
        QFETCH(qsizetype, length);
        OutputView view;
        fill(view, lines);
        QCOMPARE(view.selectionLength(), 0);
        view.selectAll();
        QCOMPARE(view.selectionLength(), length);
        // Selecting all of an empty view, or of a single blank line, selects nothing:
        // hasSelection() goes by the length and not by whether selectAll() was called.
        QCOMPARE(view.hasSelection(), length > 0);
        QCOMPARE(view.selectedText().size(), length);
    }

    void setSelectionLength_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("expected");
        // In UTF-16 units the text is "ab" at 0, a break at 2, two letters from 3, a break at 5,
        // the clef at 6 and 7, and "!" at 8: 9 units in all.
        const Lines lines{"ab", "c\xc3\xa9", "\xf0\x9d\x84\x9e!"};
        QTest::newRow("zero") << lines << qsizetype(0) << QString();
        QTest::newRow("inside the first line") << lines << qsizetype(1) << QStringLiteral("a");
        QTest::newRow("up to the break") << lines << qsizetype(3) << QStringLiteral("ab\n");
        QTest::newRow("into the second line")
            << lines << qsizetype(5) << QStringLiteral(u"ab\nc\u00e9");
        // A length beyond the text is cut to what there is, here 9 units for the 100 asked.
        QTest::newRow("past the end")
            << lines << qsizetype(100) << QStringLiteral(u"ab\nc\u00e9\n\U0001D11E!");
        // Seven units would end between the two halves of the clef. The end moves forward past the
        // whole character, so 8 units are selected, one more than asked.
        QTest::newRow("never splits a surrogate pair")
            << lines << qsizetype(7) << QStringLiteral(u"ab\nc\u00e9\n\U0001D11E");
    }
    void setSelectionLength() {
        QFETCH(Lines, lines);
        QFETCH(qsizetype, length);
        QFETCH(QString, expected);
        OutputView view;
        fill(view, lines);
        view.selectAll();
        // Setting the length to 0 collapses the selection but keeps its start, which selectAll()
        // put at the beginning of the text. The next call grows it again from there.
        view.setSelectionLength(0);
        QVERIFY(!view.hasSelection());
        QCOMPARE(view.selectionLength(), 0);
        QCOMPARE(view.selectedText(), QString());
        view.setSelectionLength(length);
        QCOMPARE(view.selectedText(), expected);
        // The view reports the length it really selected, which differs from the one asked for in
        // the rows that clamp or round.
        QCOMPARE(view.selectionLength(), expected.size());
    }

    void mouseDrag_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Text: "alpha beta" \n "gamma\tdelta" \n "epsilon"
        QTest::newRow("inside a line") << 1 << 4 << QStringLiteral("lph");
        QTest::newRow("backwards inside a line") << 9 << 6 << QStringLiteral("bet");
        // An offset names the gap before its character. The first line fills 0 to 9, its break is
        // 10 and "gamma" starts at 11, so 8 to 13 takes "ta", the break and "ga".
        QTest::newRow("across the break") << 8 << 13 << QStringLiteral("ta\nga");
        QTest::newRow("across three lines")
            << 2 << 25 << QStringLiteral("pha beta\ngamma\tdelta\nep");
        QTest::newRow("over a TAB") << 15 << 18 << QStringLiteral("a\td");
    }
    void mouseDrag() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        auto host = shownView({"alpha beta", "gamma\tdelta", "epsilon"});
        QVERIFY(host);
        OutputView* view = host->get();
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(*view, from));
        // A stop halfway gives the view a selection to revise. The result must depend on the press
        // and the last point alone, also when the drag runs backwards.
        QTest::mouseMove(viewport, pointAt(*view, (from + to) / 2));
        QTest::mouseMove(viewport, pointAt(*view, to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(*view, to));
        QCOMPARE(view->selectedText(), expected);
        QCOMPARE(view->selectionLength(), expected.size());
    }

    void shiftClickExtends() {
        auto host = shownView({"alpha beta", "gamma"});
        QVERIFY(host);
        OutputView* view = host->get();
        QWidget* viewport = view->viewport();
        // A plain click selects nothing but sets the anchor, here offset 6, that the Shift+clicks
        // below measure from.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(*view, 6));
        QVERIFY(!view->hasSelection());
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(*view, 14));
        QCOMPARE(view->selectedText(), QStringLiteral("beta\ngam"));
        // The anchor stays at 6 and does not move to the earlier end at 14, so the selection flips
        // to its other side and covers 2 to 6, "pha ".
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(*view, 2));
        QCOMPARE(view->selectedText(), QStringLiteral("pha "));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(*view, 3));
        QVERIFY(!view->hasSelection());
    }

    void doubleClickSelectsWord_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        // Text: "alpha beta.txt\tsize_9"
        QTest::newRow("first word") << 2 << QStringLiteral("alpha");
        // A dot ends a word and is one by itself, as is a space, so a double click on a file name
        // takes the part before its extension. Digits and underscores belong to the word.
        QTest::newRow("word before a dot") << 7 << QStringLiteral("beta");
        QTest::newRow("the dot alone") << 10 << QStringLiteral(".");
        QTest::newRow("the space") << 5 << QStringLiteral(" ");
        QTest::newRow("word with digits and underscore") << 17 << QStringLiteral("size_9");
    }
    void doubleClickSelectsWord() {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        auto host = shownView({"alpha beta.txt\tsize_9", "next"});
        QVERIFY(host);
        OutputView* view = host->get();
        // Aims at the middle of the character, away from its edges, where a point could fall to
        // the neighbour. The rows for the dot and the space depend on hitting that one character.
        const QPoint point = centreOf(*view, offset);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(view->selectedText(), expected);
    }

    void tripleClickSelectsLine() {
        auto host = shownView({"first line", "second\tline here", "third"});
        QVERIFY(host);
        OutputView* view = host->get();
        // The second line starts at 11, after ten characters and a break, so offset 14 lies inside
        // "second".
        const QPoint point = pointAt(*view, 14);
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        QCOMPARE(view->selectedText(), QStringLiteral("second"));
        // A further press at the same point, within the double-click interval set in initTestCase,
        // widens the word to the line. The TAB is included, the line break is not.
        QTest::mousePress(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        QCOMPARE(view->selectedText(), QStringLiteral("second\tline here"));
    }

    void keyboardSelection_data() {
        // Each key is stored as one int, the modifiers OR-ed with the key code, and taken apart
        // again by QKeyCombination in the test.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("expected");
        const int shift = int(Qt::ShiftModifier);
        const int control = int(Qt::ControlModifier);
        // Text: "alpha line" \n "alps" \n "omega line here"; the caret starts at 0.
        QTest::newRow("shift+right three times")
            << QList<int>{shift | Qt::Key_Right, shift | Qt::Key_Right, shift | Qt::Key_Right}
            << QStringLiteral("alp");
        QTest::newRow("shift+end")
            << QList<int>{shift | Qt::Key_End} << QStringLiteral("alpha line");
        QTest::newRow("end, then shift+left twice")
            << QList<int>{Qt::Key_End, shift | Qt::Key_Left, shift | Qt::Key_Left}
            << QStringLiteral("ne");
        // From the end of a line, one step right crosses to the next line's start, so the break
        // counts as a single character.
        QTest::newRow("shift+right over the break")
            << QList<int>{Qt::Key_End, shift | Qt::Key_Right} << QStringLiteral("\n");
        QTest::newRow("shift+down")
            << QList<int>{shift | Qt::Key_Down} << QStringLiteral("alpha line\n");
        QTest::newRow("two lines down, then to the end of the line")
            << QList<int>{shift | Qt::Key_Down, shift | Qt::Key_Down, shift | Qt::Key_End}
            << QStringLiteral("alpha line\nalps\nomega line here");
        // The keys without Shift put the caret, and with it the anchor, at column 2 of "alps".
        // Shift+Up keeps the column, so the selection runs from column 2 of the first line to
        // there.
        QTest::newRow("down, then shift+up")
            << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, shift | Qt::Key_Up}
            << QStringLiteral("pha line\nal");
        QTest::newRow("ctrl+shift+end") << QList<int>{control | shift | Qt::Key_End}
                                        << QStringLiteral("alpha line\nalps\nomega line here");
        QTest::newRow("ctrl+end, then ctrl+shift+home")
            << QList<int>{control | Qt::Key_End, control | shift | Qt::Key_Home}
            << QStringLiteral("alpha line\nalps\nomega line here");
        // There is less than a page below the caret, so it goes to the very end of the text, not
        // just to the start of the last line.
        QTest::newRow("shift+page down goes to the last line")
            << QList<int>{shift | Qt::Key_PageDown}
            << QStringLiteral("alpha line\nalps\nomega line here");
        QTest::newRow("a move without shift drops the selection")
            << QList<int>{shift | Qt::Key_End, Qt::Key_Left} << QString();
        // A word step stops at the start of the next word, which is why the space is selected too.
        QTest::newRow("ctrl+shift+right goes by words")
            << QList<int>{control | shift | Qt::Key_Right} << QStringLiteral("alpha ");
    }
    void keyboardSelection() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        auto host = shownView({"alpha line", "alps", "omega line here"});
        QVERIFY(host);
        OutputView* view = host->get();
        for (const int combined : keys) {
            const QKeyCombination key = QKeyCombination::fromCombined(combined);
            QTest::keyClick(view, key.key(), key.keyboardModifiers());
        }
        QCOMPARE(view->selectedText(), expected);
    }

    void pageKeysMoveByAScreen() {
        Lines lines;
        for (int i = 0; i < 100; ++i) lines.append("line " + QByteArray::number(i));
        auto host = shownView(lines);
        QVERIFY(host);
        OutputView* view = host->get();
        QScrollBar* vertical = view->verticalScrollBar();
        // The page step counts lines. The checks below need 100 lines to hold at least two such
        // pages, so a much taller test view would call for more lines.
        const int page = vertical->pageStep();
        QVERIFY(page > 2);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(vertical->value(), page);
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(vertical->value(), 2 * page);
        QString expected;
        for (int i = page; i < 2 * page; ++i) expected += QStringLiteral("line %1\n").arg(i);
        QCOMPARE(view->selectedText(), expected);
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ShiftModifier);
        QVERIFY(!view->hasSelection());
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(vertical->value(), 0);
        QString above;
        for (int i = 0; i < page; ++i) above += QStringLiteral("line %1\n").arg(i);
        QCOMPARE(view->selectedText(), above);
    }

    void copyPartialSelection() {
        auto host = shownView({"na\xc3\xafve caf\xc3\xa9\t12", "second"});
        QVERIFY(host);
        OutputView* view = host->get();
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(*view, 2));
        // No move is sent between press and release, so the release alone must extend the
        // selection. Offsets 2 and 17 are in UTF-16 units: the first line has 13 of them but 15
        // bytes, and counting bytes would cut elsewhere.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(*view, 17));
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral(u"\u00efve caf\u00e9\t12\nsec"));
    }

    void copyWithoutSelectionKeepsClipboard() {
        auto host = shownView({"text"});
        QVERIFY(host);
        OutputView* view = host->get();
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        // With nothing selected, copying must leave the clipboard alone instead of emptying it.
        // The call and the Ctrl+C key are tried separately.
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("previous"));
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("previous"));
    }

    void selectAllAndCopyKeys() {
        auto host = shownView({"one", "two\tcolumns", "", "\xc3\xa9nd"});
        QVERIFY(host);
        OutputView* view = host->get();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        // The lines measure 3, 11, 0 and 3 units, and three breaks bring the sum to 20; the blank
        // line adds nothing but its break.
        QCOMPARE(view->selectionLength(), 20);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral(u"one\ntwo\tcolumns\n\n\u00e9nd"));
    }

    void contextMenu() {
        auto host = shownView({"one", "two"});
        QVERIFY(host);
        OutputView* view = host->get();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        // sendEvent() returns once the event is handled, so the menu must be shown without a loop
        // of its own; a blocking menu would hang the test here.
        QApplication::sendEvent(view->viewport(), &event);
        // Takes the first menu found under the view, whatever its name. A second QMenu child would
        // make this lookup ambiguous.
        auto* menu = view->findChild<QMenu*>();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QAction* copyAction = nullptr;
        QAction* selectAllAction = nullptr;
        for (QAction* action : actions) {
            if (stripMnemonic(action->text()) == QLatin1String("Copy")) copyAction = action;
            if (stripMnemonic(action->text()) == QLatin1String("Select All"))
                selectAllAction = action;
        }
        QVERIFY(copyAction);
        QVERIFY(selectAllAction);
        // Copy follows the selection, which is empty when the menu opens, while Select All only
        // needs text to be there.
        QVERIFY(!copyAction->isEnabled());
        QVERIFY(selectAllAction->isEnabled());
        selectAllAction->trigger();
        QCOMPARE(view->selectedText(), QStringLiteral("one\ntwo"));
        menu->close();
    }
};

// Supplies main() and runs the slots. The include after it brings in the code that moc makes for a
// Q_OBJECT class defined in a .cpp file, without which the test does not link.
QTEST_MAIN(TestOutputView)
#include "test_outputview.moc"
