// "Show only matching lines" in the find bar, through the window's keys and
// buttons: the listing shows only the lines holding the text, the count says "n of N
// lines", typing changes the lines shown, Copy and Save take only those and say so,
// a running listing's lines are filtered as they come, a new listing is filtered
// from its start, and turning it off (or closing the bar) brings every line back.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "tests/support/GeneratedFolder.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/form/MainWindow.h"
#include "window/view/FindBar.h"
#include "window/view/OutputView.h"

class LineFilterTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    FindBar* bar() const { return control<FindBar>("findBar"); }
    QLineEdit* findText() const { return control<QLineEdit>("findText"); }
    QCheckBox* showOnly() const { return control<QCheckBox>("findShowOnlyMatching"); }
    QPushButton* copyButton() const { return control<QPushButton>("tavCopy"); }
    QString count() const { return control<QLabel>("findCount")->text(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form_.get(), k, modifiers);
    }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!bar()->isBusy(), 20000); }
    // Lists a made-up folder of `count` files file0.txt, file1.txt, … (-1: no end).
    void startListing(long long count) {
        form_->setEnumerationFactory([count] {
            return std::make_unique<tavrin::test::GeneratedFolderEnumeration>(count, -1);
        });
        folderBox()->setText(QString::fromStdString(tree_.root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
    }
    void list(long long count) {
        startListing(count);
        QTRY_VERIFY(!form_->isListing());
        boxes_.clear();
    }
    // The names of file0.txt to file<count - 1>.txt that end in `ending`.
    static QStringList namesEndingIn(int count, const QString& ending) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("file%1.txt").arg(i);
            if (name.endsWith(ending)) names << name;
        }
        return names;
    }

    tavrin::test::TestTree tree_;

  private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // Alt+W from the bar's text turns it on and off; the lines shown follow the typing.
    void showsOnlyMatchingLinesAsYouType() {
        list(300);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("7.txt"));
        waitIdle();
        QCOMPARE(listing()->lineCount(), 300);  // finding alone hides nothing
        key(Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(showOnly()->isChecked());  // a button's mnemonic clicks it a moment later
        waitIdle();
        QCOMPARE(listedLines(), namesEndingIn(300, QStringLiteral("7.txt")));
        QCOMPARE(count(), QStringLiteral("30 of 300 lines"));

        QTest::keyClicks(findText(), QStringLiteral("7"));  // "7.txt7": nothing
        waitIdle();
        QCOMPARE(listedLines(), QStringList());
        QCOMPARE(count(), QStringLiteral("0 of 300 lines"));
        QTest::keyClick(findText(), Qt::Key_Backspace);
        QTest::keyClick(findText(), Qt::Key_Home);
        QTest::keyClicks(findText(), QStringLiteral("7"));  // "77.txt"
        waitIdle();
        QCOMPARE(listedLines(), (QStringList{"file77.txt", "file177.txt", "file277.txt"}));
        QCOMPARE(count(), QStringLiteral("3 of 300 lines"));
        QCOMPARE(listing()->selectedText(), QStringLiteral("77.txt"));  // the first match

        findText()->clear();  // no text: every line
        waitIdle();
        QCOMPARE(listing()->lineCount(), 300);
        QCOMPARE(count(), QStringLiteral("300 of 300 lines"));
        findText()->setText(QStringLiteral("FILE29"));  // either case, as the find
        waitIdle();
        QCOMPARE(listing()->lineCount(), 11);

        QCOMPARE(listing()->selectionStart(), tavrin::TextPosition({0, 0}));
        key(Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(!showOnly()->isChecked());
        QCOMPARE(listing()->lineCount(), 300);
        QCOMPARE(listedLines(), namesEndingIn(300, QStringLiteral(".txt")));
        // The match selected among the lines shown stays selected among them all.
        QCOMPARE(listing()->selectionStart(), tavrin::TextPosition({29, 0}));
        QCOMPARE(listing()->selectedText(), QStringLiteral("file29"));
        waitIdle();
        QCOMPARE(count(), QStringLiteral("11 matches"));  // counted again in every line
    }

    // Copy and Save take only the lines shown, and say so; off, they take every line.
    void copyAndSaveTakeTheShownLines() {
        list(120);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("11"));
        auto* saveAction = control<QAction>("saveListingAction");
        QCOMPARE(copyButton()->text(), QStringLiteral("&Copy"));
        QCOMPARE(saveAction->text(), QStringLiteral("&Save Listing As\u2026"));
        showOnly()->click();
        waitIdle();
        const QStringList shown{"file11.txt",  "file110.txt", "file111.txt", "file112.txt",
                                "file113.txt", "file114.txt", "file115.txt", "file116.txt",
                                "file117.txt", "file118.txt", "file119.txt"};
        QCOMPARE(listedLines(), shown);
        QCOMPARE(copyButton()->text(), QStringLiteral("&Copy Shown"));
        QCOMPARE(saveAction->text(), QStringLiteral("&Save Shown Lines As\u2026"));
        QCOMPARE(control<QAction>("printListingAction")->text(),
                 QStringLiteral("&Print Shown Lines\u2026"));

        QTest::mouseClick(copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 shown.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].text,
                 QStringLiteral("The lines shown have now been copied to the clipboard."));

        tavrin::test::SaveDialogAnswer dialogs;
        tavrin::test::TestTree out;
        dialogs.path = QString::fromStdString(out.root()) + QStringLiteral("/shown.txt");
        saveAction->trigger();
        QTRY_VERIFY(!form_->findChild<tavrin::ListingCommands*>()->isWorking());
        QCOMPARE(dialogs.seen.size(), std::size_t(1));
        QCOMPARE(dialogs.seen[0].title, QStringLiteral("Save Shown Lines As"));
        QCOMPARE(dialogs.seen[0].types.size(), 1);  // the text form alone is the lines shown
        QFile file(dialogs.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));

        showOnly()->click();
        QCOMPARE(copyButton()->text(), QStringLiteral("&Copy"));
        QCOMPARE(saveAction->text(), QStringLiteral("&Save Listing As\u2026"));
        QTest::mouseClick(copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 120);
        QCOMPARE(boxes_.back().text,
                 QStringLiteral("All of the list details have now been copied to the clipboard."));
    }

    // A running listing's lines are filtered as they come; the count counts them all.
    void followsARunningListing() {
        startListing(-1);
        QVERIFY(form_->isListing());
        QTRY_VERIFY(listing()->lineCount() > 1000);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("9.txt"));
        showOnly()->click();
        QTRY_VERIFY(listing()->lineCount() > 5000);
        for (const QString& line : listedLines())
            QVERIFY2(line.endsWith("9.txt"), qPrintable(line));
        QVERIFY(count().endsWith(QStringLiteral(" lines")) ||
                count().endsWith(QStringLiteral(" lines\u2026")));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);  // Stop
        QTRY_VERIFY(!form_->isListing());
        waitIdle();
        const QLocale locale;
        const qsizetype shown = listing()->lineCount();
        const QStringList counts = count().split(QStringLiteral(" of "));
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0], locale.toString(shown));
        QVERIFY(counts[1].endsWith(QStringLiteral(" lines")));
        const qsizetype total = locale.toLongLong(counts[1].chopped(6));
        QCOMPARE(shown, total / 10);  // every tenth line ends in 9.txt
        QVERIFY(copyButton()->isEnabled());
        showOnly()->click();
        QCOMPARE(listing()->lineCount(), total);
    }

    // A new listing is filtered from its start; closing the bar brings every line back.
    void newListingAndClosedBar() {
        list(50);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(findText(), QStringLiteral("file4"));
        showOnly()->click();
        waitIdle();
        QCOMPARE(listing()->lineCount(), 11);  // file4 and file40 to file49
        list(500);
        waitIdle();
        QCOMPARE(listing()->lineCount(), 111);  // and file400 to file499
        QCOMPARE(count(), QStringLiteral("111 of 500 lines"));
        QCOMPARE(boxes_.size(), std::size_t(0));
        findText()->setFocus();
        key(Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QVERIFY(!showOnly()->isChecked());
        QCOMPARE(listing()->lineCount(), 500);
        QCOMPARE(copyButton()->text(), QStringLiteral("&Copy"));
    }
};

QTEST_MAIN(LineFilterTest)
#include "test_linefilter.moc"
