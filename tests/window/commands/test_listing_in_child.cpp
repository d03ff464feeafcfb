// The listing's ways out that only a child run of this program shows whole: Quit
// and the title bar's Close end the program during a walk, also while the walk
// waits for ever on a file system; memory running out ends the walk, and the
// window works on. Each test reads what its child prints.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/TavrinApplication.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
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

constexpr char kCloseChildFlag[] = "--close-during-listing";
constexpr char kMemoryChildFlag[] = "--run-out-of-memory";
constexpr char kBlockedCloseChildFlag[] = "--close-while-blocked";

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

class ListingInChildTest : public QObject {
    Q_OBJECT

  private slots:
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
};

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], kCloseChildFlag) == 0)
        return runCloseChild(1, argv, std::strcmp(argv[2], "quit") == 0);
    if (argc > 1 && std::strcmp(argv[1], kMemoryChildFlag) == 0) return runMemoryChild(1, argv);
    if (argc > 3 && std::strcmp(argv[1], kBlockedCloseChildFlag) == 0)
        return runBlockedCloseChild(1, argv, static_cast<BlockedIn>(std::atoi(argv[2])),
                                    std::strcmp(argv[3], "quit") == 0);
    tavrin::TavrinApplication application(argc, argv);
    ListingInChildTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_listing_in_child.moc"
