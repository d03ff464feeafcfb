// Find in the listing, through the window's keys: Ctrl+F opens the bar with the
// focus in its text, typing finds, Enter and F3 go on, Shift+Enter and Shift+F3 go
// back, both going round the ends; the count says "n of N matches" or "No matches"; the
// match is selected (Ctrl+C copies it) and shown; Esc closes the bar and gives the
// focus back to the listing. Also: letters beyond A-Z match by case folding (the
// whole matched text selected, whatever its length), the visible matches are
// marked, and a running listing can be searched.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/FindBar.h"
#include "window/view/OutputView.h"

class FindBarTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    OutputView* memo() const { return listing(); }
    FindBar* bar() const { return control<FindBar>("findBar"); }
    QLineEdit* findText() const { return control<QLineEdit>("findText"); }
    QString count() const { return control<QLabel>("findCount")->text(); }
    void fill(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) memo()->appendLine(line);
    }
    // Keys as the user types them, to whatever has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form_.get(), k, modifiers);
    }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!bar()->isBusy(), 20000); }

  private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void keysFindGoOnAndGoRound() {
        std::vector<std::string> lines(60000, "hay\t/some/hay\t12");
        lines[0] = "Needle first\t/x\t1";
        lines[31000] = "a needle\t/x\t2";
        lines[59999] = "last NEEDLE\t/x\t3";
        fill(lines);
        const int listingHeight = memo()->height();
        QVERIFY(bar()->isHidden());

        key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!bar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), findText());
        QVERIFY(memo()->height() < listingHeight);  // the bar sits below the listing

        QTest::keyClicks(findText(), QStringLiteral("needle"));
        waitIdle();
        QCOMPARE(memo()->selectionStart(), tavrin::TextPosition({0, 0}));
        QCOMPARE(memo()->selectedText(), QStringLiteral("Needle"));
        QCOMPARE(count(), QStringLiteral("1 of 3 matches"));

        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            qsizetype line;
            const char* count;
        };
        const Step steps[] = {
            {Qt::Key_Return, Qt::NoModifier, 31000, "2 of 3 matches"},
            {Qt::Key_F3, Qt::NoModifier, 59999, "3 of 3 matches"},
            {Qt::Key_F3, Qt::NoModifier, 0, "1 of 3 matches"},         // round the end
            {Qt::Key_F3, Qt::ShiftModifier, 59999, "3 of 3 matches"},  // round the start
            {Qt::Key_Return, Qt::ShiftModifier, 31000, "2 of 3 matches"},
        };
        for (const Step& step : steps) {
            key(step.key, step.modifiers);
            waitIdle();
            QCOMPARE(memo()->selectionStart().line, step.line);
            QCOMPARE(count(), QString::fromLatin1(step.count));
            // The match is on screen.
            const int top = memo()->verticalScrollBar()->value();
            QVERIFY(step.line >= top && step.line < top + memo()->verticalScrollBar()->pageStep());
        }
        QCOMPARE(memo()->selectedText(), QStringLiteral("needle"));

        // Ctrl+C in the find text (nothing selected there) copies the match.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("needle"));

        control<QCheckBox>("findMatchCase")->setChecked(true);
        waitIdle();
        QCOMPARE(count(), QStringLiteral("1 of 1 match"));
        findText()->setText(QStringLiteral("straw"));
        waitIdle();
        QCOMPARE(count(), QStringLiteral("No matches"));
        QCOMPARE(memo()->selectedText(), QStringLiteral("needle"));  // left where it was

        key(Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), memo());
        QCOMPARE(memo()->height(), listingHeight);
        QVERIFY(boxes_.empty());
    }

    // The count is of matches in the text, which it says: a name found in its own
    // line's full path too counts twice.
    void countsMatchesNotLines() {
        fill({"photo.jpg\t/home/photo.jpg", "notes.txt\t/home/notes.txt"});
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("photo"));
        waitIdle();
        QCOMPARE(count(), QStringLiteral("1 of 2 matches"));
        key(Qt::Key_Return);
        waitIdle();
        QCOMPARE(count(), QStringLiteral("2 of 2 matches"));
        QCOMPARE(memo()->selectionStart(), tavrin::TextPosition({0, 16}));  // in the path
    }

    void lettersBeyondAsciiFold() {
        fill({"plain.txt", "\xc3\x89T\xc3\x89 \xce\x9f\xce\x94\xce\x9f\xce\xa3.txt", "Kelvin.txt"});
        key(Qt::Key_F, Qt::ControlModifier);
        findText()->setText(QStringLiteral("\u00e9t\u00e9 \u03bf\u03b4\u03bf\u03c2"));
        waitIdle();
        QCOMPARE(memo()->selectedText(), QStringLiteral("\u00c9T\u00c9 \u039f\u0394\u039f\u03a3"));
        QCOMPARE(count(), QStringLiteral("1 of 1 match"));
        findText()->setText(QStringLiteral("\u212aELVIN"));  // the Kelvin sign
        waitIdle();
        QCOMPARE(memo()->selectedText(), QStringLiteral("Kelvin"));
    }

    // Full case folding: the whole matched text is selected (and copied), also where
    // its length differs from the typed text's, and the count goes by the same rule.
    void matchesOfAnotherLength() {
        fill(
            {"Hauptstra\xc3\x9f"
             "e 5\t/x\t1",
             "\xef\xac\x81le.txt\t/y\t2", "STRASSE\t/z\t3"});
        key(Qt::Key_F, Qt::ControlModifier);
        struct Step {
            const char* typed;
            tavrin::TextPosition start;
            const char* selected;
            const char* count;
        };
        const Step steps[] = {
            {"STRASSE", {0, 5}, "stra\u00dfe", "1 of 2 matches"},
            {"stra\u00dfe", {0, 5}, "stra\u00dfe", "1 of 2 matches"},
            {"FI", {1, 0}, "\ufb01", "1 of 1 match"},
            {"\ufb01LE.TXT", {1, 0}, "\ufb01le.txt", "1 of 1 match"},
        };
        for (const Step& step : steps) {
            memo()->setSelection({}, {});
            findText()->setText(QString::fromUtf8(step.typed));
            waitIdle();
            QCOMPARE(memo()->selectionStart(), step.start);
            QCOMPARE(memo()->selectedText(), QString::fromUtf8(step.selected));
            QCOMPARE(count(), QString::fromUtf8(step.count));
        }
        memo()->setSelection({}, {});
        findText()->setText(QStringLiteral("STRASSE"));
        waitIdle();
        key(Qt::Key_F3);
        waitIdle();
        QCOMPARE(memo()->selectedText(), QStringLiteral("STRASSE"));
        QCOMPARE(count(), QStringLiteral("2 of 2 matches"));
        key(Qt::Key_F3, Qt::ShiftModifier);
        waitIdle();
        QCOMPARE(memo()->selectedText(), QStringLiteral("stra\u00dfe"));
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("stra\u00dfe"));
    }

    // The matches on screen are marked while the bar is open, and only then.
    void visibleMatchesAreMarked() {
        fill({"one match here", "none", "match match"});
        const auto marked = [this] {
            const QImage image = memo()->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == QColor(0xff, 0xd8, 0x4d) ? 1 : 0;
            return count;
        };
        QCOMPARE(marked(), 0);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("match"));
        waitIdle();
        QCOMPARE(count(), QStringLiteral("1 of 3 matches"));
        QVERIFY(marked() > 0);
        key(Qt::Key_Escape);
        QCOMPARE(marked(), 0);
    }

    // "Find…" in the listing's context menu, and "/" in the listing, open the bar.
    void otherWaysIn() {
        fill({"x"});
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                memo()->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(memo()->viewport(), &event);
        auto* menu = memo()->findChild<QMenu*>(QStringLiteral("outputViewContextMenu"));
        QVERIFY(menu);
        QAction* find = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Find\u2026"))
                find = action;
        QVERIFY(find);
        find->trigger();
        menu->close();
        QVERIFY(!bar()->isHidden());
        key(Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), memo());
        key(Qt::Key_Slash);
        QVERIFY(!bar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), findText());
    }

    // While a listing runs, the lines so far are searched, and the count follows
    // the lines as they come; Esc in the bar closes it and leaves the listing running.
    void searchesARunningListing() {
        tavrin::test::TestTree tree;
        form_->setEnumerationFactory(
            [] { return std::make_unique<tavrin::test::GeneratedFolderEnumeration>(-1, -1); });
        folderBox()->setText(QString::fromStdString(tree.root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QVERIFY(form_->isListing());
        QTRY_VERIFY(memo()->lineCount() > 1000);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("file777.TXT"));
        QTRY_COMPARE(memo()->selectedText(), QStringLiteral("file777.txt"));
        QTRY_COMPARE(count(), QStringLiteral("1 of 1 match"));
        findText()->setText(QStringLiteral("9.txt"));
        QTRY_VERIFY(count().contains(QStringLiteral(" of ")));
        QCOMPARE(memo()->selectedText(), QStringLiteral("9.txt"));
        const QString early = count();
        const qsizetype seen = memo()->lineCount();
        QTRY_VERIFY(memo()->lineCount() > seen + 20000);
        // The count follows the lines; a loaded machine may take a while to get there.
        QTRY_VERIFY_WITH_TIMEOUT(count() != early, 30000);
        key(Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QVERIFY(form_->isListing());
        QTest::keyClick(form_.get(), Qt::Key_Escape);  // now Esc stops the listing
        QTRY_VERIFY(!form_->isListing());
        // Every tenth line matches: in the end, every line is counted.
        QTRY_VERIFY2_WITH_TIMEOUT(
            count().endsWith(QStringLiteral(" of ") + QLocale().toString(memo()->lineCount() / 10) +
                             QStringLiteral(" matches")),
            qPrintable(count() + QStringLiteral(" at %1 lines").arg(memo()->lineCount())), 30000);
        QCOMPARE(boxCaptions(), QStringList{QStringLiteral("Listing Stopped")});
    }
};

QTEST_MAIN(FindBarTest)
#include "test_findbar.moc"
