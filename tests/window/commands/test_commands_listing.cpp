// The listing as the user lives it: the walk runs on its own thread, lines appear as
// they come, the status bar counts them, Stop (button or Esc) ends it early, Quit and
// Close end the program even while it waits on a file system, and errors inside it reach the error
// box without ending the program. Walks are scripted where a test needs one that never ends by
// itself.
#include <sys/resource.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TavrinApplication.h"
#include "lister/fs/EntryEnumeration.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

constexpr char kCloseChildFlag[] = "--close-during-listing";
constexpr char kMemoryChildFlag[] = "--run-out-of-memory";
constexpr char kBlockedCloseChildFlag[] = "--close-while-blocked";

using tavrin::test::Gate;
using tavrin::test::GeneratedFolderEnumeration;

TtavForm1::EnumerationFactory scripted(long long count, long long throwAt,
                                       const std::string& prefix = "file",
                                       const std::shared_ptr<Gate>& gate = nullptr,
                                       long long blockAt = -1) {
    return [=] {
        return std::make_unique<GeneratedFolderEnumeration>(count, throwAt, prefix, gate, blockAt);
    };
}

// Where a listing waits on a file system that stopped answering.
enum class BlockedIn { kFolderTest, kOpen, kRead };

// Makes `form`'s next listing wait at `gate` in `where` (after 100 lines in kRead).
void blockListing(TtavForm1& form, BlockedIn where, const std::shared_ptr<Gate>& gate) {
    form.setEnumerationFactory(scripted(-1, -1, "file",
                                        where == BlockedIn::kFolderTest ? nullptr : gate,
                                        where == BlockedIn::kRead ? 100 : -1));
    if (where == BlockedIn::kFolderTest) {
        form.setFolderResolver([gate](const std::string& typed) {
            gate->pass();
            return tavrin::ResolveStartFolder(typed);
        });
    }
}

const QString kStoppedCaption = QStringLiteral("Listing Stopped");
const QString kStoppedText = QStringLiteral("The listing was stopped before it was complete.");
const QString kButtonsHelp = QStringLiteral("Choose OK to go on, or Cancel to end the program.");

// The child of quitOrCloseDuringAWalk: lists without end, then quits or closes once
// lines have arrived; its exit status is what the test checks.
int runCloseChild(int argc, char** argv, bool byQuit) {
    tavrin::TavrinApplication application(argc, argv);
    tavrin::SetMessageBoxHandler([](const tavrin::MessageBoxRequest& request) {
        std::printf("box:%s\n", qPrintable(request.caption));
        std::fflush(stdout);
        return tavrin::MessageBoxAnswer::Ok;
    });
    tavrin::test::TestTree tree;
    TtavForm1 form;
    form.setEnumerationFactory(scripted(-1, -1));
    form.show();
    auto* memo = form.findChild<OutputView*>("tavMemo1");
    form.findChild<QLineEdit*>("tavDirectoryEdit1")->setText(QString::fromStdString(tree.root()));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (form.isListing() && memo->lineCount() > 0) {
            poll.stop();
            if (byQuit) {
                form.findChild<QPushButton*>("tavQuit")->click();
            } else {
                form.close();
            }
            std::printf("asked with %lld lines\n", static_cast<long long>(memo->lineCount()));
            std::fflush(stdout);
        }
    });
    QTimer::singleShot(0, &form, [&] {
        form.findChild<QPushButton*>("tavList")->click();
        poll.start(10);
    });
    const int status = application.exec();
    std::printf("closed, listing=%d lines=%lld\n", int(form.isListing()),
                static_cast<long long>(memo->lineCount()));
    return status;
}

// The child of quitOrCloseWhileBlocked: a listing waits for ever in `where`; Quit or
// Close must still end the program. Prints how long the way out took.
int runBlockedCloseChild(int argc, char** argv, BlockedIn where, bool byQuit) {
    tavrin::TavrinApplication application(argc, argv);
    tavrin::SetMessageBoxHandler([](const tavrin::MessageBoxRequest& request) {
        std::printf("box:%s\n", qPrintable(request.caption));
        std::fflush(stdout);
        return tavrin::MessageBoxAnswer::Ok;
    });
    tavrin::test::TestTree tree;
    auto gate = std::make_shared<Gate>();  // never opened
    QElapsedTimer sinceAsked;
    {
        TtavForm1 form;
        blockListing(form, where, gate);
        form.show();
        form.findChild<QLineEdit*>("tavDirectoryEdit1")
            ->setText(QString::fromStdString(tree.root()));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            if (form.isListing() && gate->waiters() > 0) {
                poll.stop();
                std::printf("asked while blocked\n");
                std::fflush(stdout);
                sinceAsked.start();
                if (byQuit) {
                    form.findChild<QPushButton*>("tavQuit")->click();
                } else {
                    form.close();
                }
            }
        });
        QTimer::singleShot(0, &form, [&] {
            form.findChild<QPushButton*>("tavList")->click();
            poll.start(10);
        });
        application.exec();
        std::printf("closed, listing=%d\n", int(form.isListing()));
    }
    std::printf("window gone after %lld ms, walk still blocked=%d\n",
                static_cast<long long>(sinceAsked.elapsed()), gate->waiters());
    std::fflush(stdout);
    return 0;
}

// The child of outOfMemoryKeepsTheWindow: lists long names without end under a
// limit on address space, answers the error box, then shows the window still works.
int runMemoryChild(int argc, char** argv) {
    tavrin::TavrinApplication application(argc, argv);
    // As the program starts: paints need no thread made once memory is short.
    if (!tavrin::StartPaintingThread(std::chrono::seconds(10))) return 12;
    tavrin::test::TestTree tree;
    TtavForm1 form;
    form.setEnumerationFactory(scripted(-1, -1, std::string(2000, 'n')));
    form.show();
    auto* memo = form.findChild<OutputView*>("tavMemo1");
    tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest& request) {
        std::printf("box:%s|%s|%d|lines>0:%d\n", qPrintable(request.caption),
                    qPrintable(QString(request.text).replace(QStringLiteral("\r\n"), "/")),
                    int(request.buttons), int(memo->lineCount() > 0));
        std::fflush(stdout);
        if (request.caption == QStringLiteral("Tavrin Utility")) {
            QTimer::singleShot(0, &form, [&] {
                // Still working: the lines so far are there and About answers.
                std::printf("after: listing=%d copy=%d\n", int(form.isListing()),
                            int(form.findChild<QPushButton*>("tavCopy")->isEnabled()));
                form.findChild<QPushButton*>("tavAbout")->click();
                QCoreApplication::exit(0);
            });
        }
        return tavrin::MessageBoxAnswer::Ok;
    });
    form.findChild<QLineEdit*>("tavDirectoryEdit1")->setText(QString::fromStdString(tree.root()));
    // Room for about 400 MiB more than the program uses now.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) return 10;
    std::fclose(statm);
    const rlim_t limit = rlim_t(pages) * 4096 + (rlim_t(400) << 20);
    const struct rlimit cap { limit, limit };
    if (setrlimit(RLIMIT_AS, &cap) != 0) return 11;
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton*>("tavList")->click(); });
    return application.exec();
}

}  // namespace

Q_DECLARE_METATYPE(BlockedIn)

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

    // Quit and Close end the program while a walk waits for ever in the kernel.
    void quitOrCloseWhileBlocked_data() {
        QTest::addColumn<BlockedIn>("where");
        QTest::addColumn<QString>("how");
        QTest::newRow("folder test, Quit") << BlockedIn::kFolderTest << "quit";
        QTest::newRow("folder test, Close") << BlockedIn::kFolderTest << "close";
        QTest::newRow("reading entries, Quit") << BlockedIn::kRead << "quit";
        QTest::newRow("reading entries, Close") << BlockedIn::kRead << "close";
    }

    void quitOrCloseWhileBlocked() {
        QFETCH(BlockedIn, where);
        QFETCH(QString, how);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kBlockedCloseChildFlag),
                     QString::number(static_cast<int>(where)), how});
        const bool ended = child.waitForFinished(20000);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        if (!ended) child.kill();
        QVERIFY2(ended, qPrintable(out));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("asked while blocked\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("closed, listing=0\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("walk still blocked=1\n")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("box:")), qPrintable(out));
        qInfo("%s", qPrintable(out.trimmed()));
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

    // Memory running out in the sink (a child under a limit on address space): the
    // walk ends, the box says why, the lines so far stay and the window works on.
    void outOfMemoryKeepsTheWindow() {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("a limit on address space leaves no room for a sanitizer's shadow memory");
#endif
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMemoryChildFlag)});
        QVERIFY(child.waitForFinished(180000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(out + child.readAllStandardError()));
        QVERIFY2(out.contains(QStringLiteral("box:Tavrin Utility|The listing is incomplete because "
                                             "memory ran out.//") +
                              kButtonsHelp + QStringLiteral("|1|lines>0:1\n")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("after: listing=0 copy=1\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("box:About Tavrin Utility 2|")), qPrintable(out));
    }

    // Quit and the title bar's Close during a walk stop it, close the window and end
    // the program with status 0.
    void quitOrCloseDuringAWalk_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit") << "quit";
        QTest::newRow("Close") << "close";
    }

    void quitOrCloseDuringAWalk() {
        QFETCH(QString, how);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kCloseChildFlag), how});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("asked with")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("box:")), qPrintable(out));
        // Quit empties the area first; Close leaves it.
        const QRegularExpression closed(QStringLiteral("closed, listing=0 lines=(\\d+)"));
        const auto match = closed.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.captured(1) == QStringLiteral("0"), how == QStringLiteral("quit"));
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
    if (argc > 2 && std::strcmp(argv[1], kCloseChildFlag) == 0)
        return runCloseChild(1, argv, std::strcmp(argv[2], "quit") == 0);
    if (argc > 1 && std::strcmp(argv[1], kMemoryChildFlag) == 0) return runMemoryChild(1, argv);
    if (argc > 3 && std::strcmp(argv[1], kBlockedCloseChildFlag) == 0)
        return runBlockedCloseChild(1, argv, static_cast<BlockedIn>(std::atoi(argv[2])),
                                    std::strcmp(argv[3], "quit") == 0);
    tavrin::TavrinApplication application(argc, argv);
    ListingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_commands_listing.moc"
