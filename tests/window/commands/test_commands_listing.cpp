// The listing as the user lives it: the walk runs on its own thread, lines appear as
// they come, the status bar counts them, Stop (button or Esc) ends it early, also
// while it waits on a file system, and errors inside it reach the error box without
// ending the program. Walks are scripted where a test needs one that never ends by
// itself. Quit, Close and memory running out, watched from a child run of the
// program: test_listing_in_child.cpp.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "app/TavrinApplication.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "tests/window/commands/ScriptedListing.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

using tavrin::test::BlockedIn;
using tavrin::test::blockListing;
using tavrin::test::Gate;
using tavrin::test::kButtonsHelp;
using tavrin::test::scripted;

namespace {

const QString kStoppedCaption = QStringLiteral("Listing Stopped");
const QString kStoppedText = QStringLiteral("The listing was stopped before it was complete.");

}  // namespace

class ListingTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

    OutputView* memo() const { return control<OutputView>("tavMemo1"); }
    QPushButton* listButton() const { return control<QPushButton>("tavList"); }
    QString status() const { return control<QStatusBar>("tavStatusBar")->currentMessage(); }
    // The controls a running listing disables.
    std::vector<QWidget*> lockedControls() const {
        return {control<QLineEdit>("tavDirectoryEdit1"),
                control<QToolButton>("tavDirectoryEdit1Button"),
                control<QComboBox>("tavComboBox1"),
                control<QCheckBox>("tavCheckGroup2Item0"),
                control<QCheckBox>("tavCheckGroup2Item1"),
                control<QCheckBox>("tavCheckGroup2Item2"),
                control<QCheckBox>("tavCheckBox1"),
                control<QPushButton>("tavCopy")};
    }
    void setFolder(const std::string& folder) {
        control<QLineEdit>("tavDirectoryEdit1")->setText(QString::fromStdString(folder));
    }
    QStringList memoLines() const {
        QStringList lines;
        for (qsizetype i = 0; i < memo()->lineCount(); ++i) lines << memo()->lineText(i);
        return lines;
    }
    // Starts a listing that never ends by itself and waits for its first lines.
    void startEndlessListing() {
        form_->setEnumerationFactory(scripted(-1, -1));
        setFolder(tree_->root());
        QTest::mouseClick(listButton(), Qt::LeftButton);
        QVERIFY(form_->isListing());
        QTRY_VERIFY(memo()->lineCount() > 0);
    }
    void listAndWait() {
        QTest::mouseClick(listButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isListing(), 60000);
    }

  private slots:
    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>(
            "f a.txt 1\nf b.txt 2\nd sub\nf sub/c.txt 3\n");
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        closeWindow();
        tree_.reset();
        QLocale::setDefault(QLocale::c());
    }

    // While the walk runs, lines arrive, the request's controls and Copy are off and
    // List reads Stop; Stop or Esc ends it with the lines so far and its own box;
    // afterwards every control is as it was.
    void stop_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Esc") << true;
    }

    void stop() {
        QFETCH(bool, byEsc);
        // One control off before the listing stays off after it.
        control<QCheckBox>("tavCheckGroup2Item1")->setEnabled(false);
        const QString caption = listButton()->text();
        startEndlessListing();
        QCOMPARE(listButton()->text().remove(QLatin1Char('&')), QStringLiteral("Stop"));
        QVERIFY(listButton()->isEnabled());
        QVERIFY(control<QPushButton>("tavAbout")->isEnabled());
        QVERIFY(control<QPushButton>("tavQuit")->isEnabled());
        for (QWidget* locked : lockedControls())
            QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
        // The lines grow while the window goes on answering.
        const qsizetype seen = memo()->lineCount();
        QTRY_VERIFY(memo()->lineCount() > seen);
        QCOMPARE(memo()->lineText(0), QStringLiteral("file0.txt"));
        QVERIFY(boxes_.empty());

        if (byEsc) {
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(listButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!form_->isListing());
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kStoppedCaption);
        QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::Ok);
        // The partial listing stays, in order, every line there when the box came.
        const qsizetype kept = memo()->lineCount();
        QVERIFY(kept > 0);
        const QString count = QLocale().toString(kept);
        QCOMPARE(boxes_[0].text, kStoppedText + QStringLiteral("\r\n%1 entries listed").arg(count));
        // The status bar keeps the outcome, also after a hint came and went.
        auto* statusBar = form_->findChild<QStatusBar*>("tavStatusBar");
        QCOMPARE(statusBar->currentMessage(),
                 QStringLiteral("Listing stopped: %1 entries").arg(count));
        form_->tavListMouseEnter();
        form_->tavMouseLeave();
        QCOMPARE(statusBar->currentMessage(),
                 QStringLiteral("Listing stopped: %1 entries").arg(count));
        QCOMPARE(boxes_[0].linesShown, kept);
        QCOMPARE(memo()->lineText(kept - 1), QStringLiteral("file%1.txt").arg(kept - 1));
        QCOMPARE(listButton()->text(), caption);
        for (QWidget* locked : lockedControls()) {
            const bool wasOff = locked->objectName() == QStringLiteral("tavCheckGroup2Item1");
            QCOMPARE(locked->isEnabled(), !wasOff);
        }
        QCOMPARE(status(), QStringLiteral("Listing stopped: %1 entries").arg(count));
        // Esc means nothing once no listing runs.
        QTest::keyClick(form_.get(), Qt::Key_Escape);
        QCOMPARE(boxes_.size(), std::size_t(1));
    }

    // A file system that stops answering never holds the window: while the folder
    // test or the walk waits, the status bar says so, Stop (or Esc) gives its box at
    // once, before the waiting call returns, with the lines so far in place (before
    // the folder was found: none, the previous listing is another folder's), and a
    // later listing works.
    // The waiting thread ends by itself once released, and nothing more happens.
    void stopWhileBlocked_data() {
        QTest::addColumn<BlockedIn>("where");
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("folder test, Stop") << BlockedIn::kFolderTest << false;
        QTest::newRow("folder test, Esc") << BlockedIn::kFolderTest << true;
        QTest::newRow("opening the folder, Stop") << BlockedIn::kOpen << false;
        QTest::newRow("reading entries, Stop") << BlockedIn::kRead << false;
        QTest::newRow("reading entries, Esc") << BlockedIn::kRead << true;
    }

    void stopWhileBlocked() {
        QFETCH(BlockedIn, where);
        QFETCH(bool, byEsc);
        form_->setEnumerationFactory(scripted(3, -1, "old"));
        setFolder(tree_->root());
        listAndWait();
        boxes_.clear();

        auto gate = std::make_shared<Gate>();
        blockListing(*form_, where, gate);
        QTest::mouseClick(listButton(), Qt::LeftButton);
        QVERIFY(form_->isListing());
        QTRY_COMPARE(gate->waiters(), 1);
        // Until the folder is found the previous listing stays; then it is cleared.
        const QStringList shown = where == BlockedIn::kFolderTest
                                      ? QStringList{"old0.txt", "old1.txt", "old2.txt"}
                                      : QStringList{};
        if (where == BlockedIn::kRead) {
            QTRY_COMPARE(memo()->lineCount(), 100);
        } else {
            QTRY_COMPARE(memoLines(), shown);
        }
        if (where == BlockedIn::kFolderTest)
            QTRY_COMPARE(status(), QStringLiteral("Opening\u2026"));
        QVERIFY(listButton()->isEnabled());

        QElapsedTimer clock;
        clock.start();
        if (byEsc) {
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(listButton(), Qt::LeftButton);
        }
        const qint64 took = clock.elapsed();
        qInfo("box after %lld ms", static_cast<long long>(took));
        QVERIFY(!form_->isListing());
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kStoppedCaption);
        QCOMPARE(gate->waiters(), 1);  // the call has not returned
        if (where == BlockedIn::kRead) {
            QCOMPARE(memo()->lineCount(), 100);
            QCOMPARE(memo()->lineText(99), QStringLiteral("file99.txt"));
        } else {
            QCOMPARE(memoLines(), QStringList{});
        }
        for (QWidget* locked : lockedControls()) QVERIFY(locked->isEnabled());
        QCOMPARE(status(),
                 where == BlockedIn::kFolderTest
                     ? QStringLiteral("Listing stopped while the folder was being "
                                      "opened: nothing listed")
                     : QStringLiteral("Listing stopped: %1 entries").arg(memo()->lineCount()));

        // Released, the old walk ends unseen.
        const QStringList kept = memoLines();
        gate->release();
        QTRY_COMPARE(gate->waiters(), 0);
        QTest::qWait(100);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(memoLines(), kept);
        form_->setFolderResolver({});
        form_->setEnumerationFactory(scripted(2, -1, "next"));
        listAndWait();
        QCOMPARE(memoLines(), (QStringList{"next0.txt", "next1.txt"}));
        QCOMPARE(boxes_.back().caption, QStringLiteral("Listing Complete"));
    }

    // A listing after a stopped one replaces it and completes.
    void listAfterStop() {
        startEndlessListing();
        QTest::mouseClick(listButton(), Qt::LeftButton);
        QTRY_VERIFY(!form_->isListing());
        form_->setEnumerationFactory({});
        listAndWait();
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(boxes_[1].caption, QStringLiteral("Listing Complete"));
        QStringList files = memoLines();
        files.sort();
        QCOMPARE(files, (QStringList{"a.txt", "b.txt"}));
    }

    // A scripted walk that ends by itself gives every line and the complete box.
    void scriptedWalkCompletes() {
        form_->setEnumerationFactory(scripted(50000, -1));
        setFolder(tree_->root());
        listAndWait();
        QCOMPARE(memo()->lineCount(), 50000);
        QCOMPARE(memo()->lineText(49999), QStringLiteral("file49999.txt"));
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Listing Complete"));
    }

    // The status bar counts the lines (grouped as the locale groups digits); a
    // button's hint wins while the mouse is on it; the resting text comes back after.
    void progressText() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        startEndlessListing();
        QTRY_VERIFY(memo()->lineCount() > 2000);
        // The count, then the folder being read once it has been looked at.
        const QRegularExpression progress(
            QStringLiteral("^Listing\u2026 \\d{1,3}(,\\d{3})+ entries( \\(now reading /.+\\))?$"));
        QTRY_VERIFY2(progress.match(status()).hasMatch(), qPrintable(status()));

        form_->tavAboutMouseEnter();
        QCOMPARE(status(), QStringLiteral("About Tavrin Utility"));
        const qsizetype before = memo()->lineCount();
        QTRY_VERIFY(memo()->lineCount() > before);  // ticks went by
        QCOMPARE(status(), QStringLiteral("About Tavrin Utility"));
        form_->tavListMouseEnter();
        QCOMPARE(status(), QStringLiteral("Stop the listing"));
        form_->tavMouseLeave();
        QVERIFY2(progress.match(status()).hasMatch(), qPrintable(status()));

        form_->tavListMouseEnter();
        QTest::mouseClick(listButton(), Qt::LeftButton);
        QTRY_VERIFY(!form_->isListing());
        QCOMPARE(status(), QStringLiteral("List the contents of the selected folder"));
        form_->tavMouseLeave();
        // Leaving the button shows how the listing ended.
        QVERIFY2(status().startsWith(QStringLiteral("Listing stopped: ")), qPrintable(status()));
    }

    // An exception inside the walk ends it; the lines so far stay and the error
    // reaches the application's error box, which says what its buttons do. The
    // window shows it itself: nothing is thrown through the toolkit's signal code.
    void errorInTheWalk() {
        form_->setEnumerationFactory(scripted(-1, 1234));
        setFolder(tree_->root());
        listAndWait();
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Tavrin Utility"));
        QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::OkCancel);
        QVERIFY(!boxes_[0].whileHandlingAnException);
        QCOMPARE(boxes_[0].text, QStringLiteral("the disk is on fire\r\n\r\nThe listing is "
                                                "incomplete.\r\n\r\n") +
                                     kButtonsHelp);
        QCOMPARE(memo()->lineCount(), 1234);
        QCOMPARE(memo()->lineText(1233), QStringLiteral("file1233.txt"));
        for (QWidget* locked : lockedControls()) QVERIFY(locked->isEnabled());
        QCOMPARE(listButton()->text().remove(QLatin1Char('&')), QStringLiteral("List"));
        // The window goes on: a second listing completes.
        form_->setEnumerationFactory({});
        listAndWait();
        QCOMPARE(boxes_.back().caption, QStringLiteral("Listing Complete"));
    }

    // Copy hands the clipboard a snapshot: a later listing does not change it; the
    // caret ends at the start of the text.
    void clipboardSnapshot() {
        form_->setEnumerationFactory(scripted(3, -1, "first"));
        setFolder(tree_->root());
        listAndWait();
        memo()->selectAll();
        QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);  // caret at the end
        QTest::mouseClick(control<QPushButton>("tavCopy"), Qt::LeftButton);
        const QString copied = QStringLiteral("first0.txt\r\nfirst1.txt\r\nfirst2.txt\r\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo());
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->cursorPosition(), 0);
        QVERIFY(!memo()->hasSelection());

        form_->setEnumerationFactory(scripted(2, -1, "second"));
        listAndWait();
        QCOMPARE(memoLines(), (QStringList{"second0.txt", "second1.txt"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // Ctrl+C of a selection is a snapshot too.
        memo()->selectAll();
        QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
        form_->setEnumerationFactory(scripted(1, -1, "third"));
        listAndWait();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second0.txt\nsecond1.txt"));
    }
};

int main(int argc, char** argv) {
    tavrin::TavrinApplication application(argc, argv);
    ListingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_commands_listing.moc"
