// What the window says once a listing has ended: the count in the status bar (kept
// until the next listing, a hovered hint winning while hovered) and in the box; why
// an empty listing is empty, from what was asked; the folders that could not be
// read, named as tavrin-list names them (walked as uid 65534, since root reads
// everything).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/session/BackgroundListing.h"
#include "window/session/ListingSummary.h"
#include "window/view/OutputView.h"

namespace {

const QString kComplete = QStringLiteral("Listing of the selected folder is now complete.");

// Walks `request` over the real file system on a BackgroundListing and gives the
// summary's box details and status text, joined by "|".
std::string summarize(const tavrin::ListingRequest& request) {
    tavrin::BackgroundListing listing(request, tavrin::BackgroundListing::FileSystemResolve(),
                                      tavrin::BackgroundListing::FileSystemWalk());
    qsizetype lines = 0;
    while (listing.outcome() == tavrin::BackgroundListing::Outcome::kRunning) {
        lines += listing.takeLines().lineCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    lines += listing.takeLines().lineCount();
    const tavrin::ListingSummary summary(request, false, lines, listing.findings());
    return (summary.boxDetails() + QLatin1Char('|') + summary.statusText()).toStdString();
}

// The same in a child process running as uid 65534; its answer comes through a pipe.
QString summarizeUnprivileged(const tavrin::ListingRequest& request) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return QStringLiteral("<no pipe>");
    const int status = tavrin::test::RunUnprivileged([&] {
        ::close(pipeEnds[0]);
        const std::string text = summarize(request);
        const bool written = ::write(pipeEnds[1], text.data(), text.size()) == ssize_t(text.size());
        ::close(pipeEnds[1]);
        return written ? 0 : 1;
    });
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(pipeEnds[0]);
    if (status != 0) return QStringLiteral("<child ended with %1>").arg(status);
    return QString::fromStdString(text);
}

}  // namespace

class ListingSummaryTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    QString status() const { return statusText(); }
    void list(const QString& folder) { listFolder(folder); }

  private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // The count in the box and in the status bar, which keeps it through hints and
    // other commands until the next listing.
    void completeListingIsCounted() {
        tavrin::test::TestTree tree("f a.txt 1\nf b.txt 2\nf c.txt 3\nd sub\nf sub/d.txt 4\n");
        list(QString::fromStdString(tree.root()));
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Listing Complete"));
        QCOMPARE(boxes_[0].text, kComplete + QStringLiteral("\r\n3 entries listed"));
        QCOMPARE(status(), QStringLiteral("3 entries listed"));
        form_->tavCopyMouseEnter();
        QCOMPARE(status(), QStringLiteral("Copy the folder listing to the clipboard"));
        form_->tavMouseLeave();
        QCOMPARE(status(), QStringLiteral("3 entries listed"));
        clickButton("tavAbout");
        QCOMPARE(status(), QStringLiteral("3 entries listed"));

        scanBox()->setChecked(true);
        list(QString::fromStdString(tree.path("sub")));
        QCOMPARE(boxes_.back().text, kComplete + QStringLiteral("\r\n1 entry listed"));
        QCOMPARE(status(), QStringLiteral("1 entry listed"));
    }

    // An empty listing says why, in one line, from what was asked: the kind, the
    // sub-folders and the name patterns typed into "Show:", in the window's language.
    void emptyListingSaysWhy_data() {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("show");       // the item chosen, or -1: `typed` is typed
        QTest::addColumn<QString>("typed");  // into "Show:"
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folders only, files asked")
            << "d a\nd b\nf a/x.txt 1\n"
            << 0 << "" << false << "en"
            << "The folder holds no files: choose \"Folders\" or \"Files and Folders\" in "
               "\"Show:\", or \"Scan Sub-folders\".";
        QTest::newRow("no file anywhere, files asked with sub-folders")
            << "d a\nd a/b\n"
            << 0 << "" << true << "en"
            << "Neither the folder nor its sub-folders hold any files: choose \"Folders\" or "
               "\"Files and Folders\" in \"Show:\".";
        QTest::newRow("files only, folders asked")
            << "f x.txt 1\n"
            << 1 << "" << true << "en"
            << "The folder holds no sub-folders: choose \"Files\" or \"Files and Folders\" in "
               "\"Show:\".";
        QTest::newRow("empty folder") << "" << 2 << "" << true << "en"
                                      << "The folder is empty (names starting with \".\" are "
                                         "not listed).";
        QTest::newRow("hidden entries only")
            << "f .hidden 1\nd .git\nf .git/config 1\n"
            << 2 << "" << true << "en"
            << "The folder is empty (names starting with \".\" are not listed).";
        // Nothing chosen in "Show:" lists nothing at all: the "Unknown Selection" box
        // comes instead (the window's choice tests).

        // Patterns: the names they were held against, never "empty" for a folder
        // that is not, and the kind they do match there.
        const QString texts = QStringLiteral("f a.txt 1\nf b.txt 1\nf c.txt 1\n");
        QTest::newRow("a pattern, files of another kind")
            << texts << -1 << "zzz*" << false << "en"
            << "No file name in the folder matches zzz*.";
        QTest::newRow("a name with brackets that no file has")
            << texts << -1 << "bracket[1].png" << true << "en"
            << "No file name in the folder or its sub-folders matches bracket[1].png.";
        QTest::newRow("two patterns") << texts << -1 << "*.png;*.jpg" << false << "en"
                                      << "No file name in the folder matches *.png; *.jpg.";
        QString elevenAndAlbum = QStringLiteral("d album.png\nf album.png/cover.jpg 1\n");
        for (int i = 0; i < 11; ++i) elevenAndAlbum += QStringLiteral("f track%1.ogg 1\n").arg(i);
        QTest::newRow("files asked, a folder matches")
            << elevenAndAlbum << -1 << "album*" << true << "en"
            << "No file name in the folder or its sub-folders matches album*. Some folder names "
               "there match: type \"Folders: album*\" in \"Show:\" to list those folders.";
        QTest::newRow("in German")
            << elevenAndAlbum << -1 << "album*" << false << "de"
            << "Kein Dateiname im Ordner passt zu album*. Dort passen jedoch Ordnernamen: Geben "
               "Sie unter \u201eAnzeigen:\u201c \u201eOrdner: album*\u201c ein, um diese Ordner "
               "aufzulisten.";
        QTest::newRow("in German, two patterns")
            << texts << -1 << "*.png;*.jpg" << true << "de"
            << "Kein Dateiname im Ordner oder seinen Unterordnern passt zu *.png; *.jpg.";
        QTest::newRow("folders asked by pattern, files match")
            << texts << -1 << "Folders: *.txt" << false << "en"
            << "No folder name in the folder matches *.txt. Some file names there match: type "
               "\"Files: *.txt\" in \"Show:\" to list those files.";
        QTest::newRow("both kinds asked by pattern")
            << texts << -1 << "files and folders: zzz*" << true << "en"
            << "No name in the folder or its sub-folders matches zzz*.";
        QTest::newRow("an empty folder is empty, patterns or not")
            << "" << -1 << "*.png" << true << "en"
            << "The folder is empty (names starting with \".\" are not listed).";
    }

    void emptyListingSaysWhy() {
        QFETCH(QString, tree);
        QFETCH(int, show);
        QFETCH(QString, typed);
        QFETCH(bool, scan);
        QFETCH(QString, language);
        QFETCH(QString, reason);
        closeWindow();
        QVERIFY2(useLanguage(language), qPrintable(language));
        openWindow();
        tavrin::test::TestTree folder(tree.toStdString());
        showBox()->setCurrentIndex(show);
        if (show < 0) showBox()->setEditText(typed);
        scanBox()->setChecked(scan);
        list(QString::fromStdString(folder.root()));
        QCOMPARE(listing()->lineCount(), 0);
        QCOMPARE(boxes_.size(), std::size_t(1));
        const QString count = language == QStringLiteral("de")
                                  ? QStringLiteral("0 Einträge aufgelistet")
                                  : QStringLiteral("0 entries listed");
        QVERIFY2(boxes_[0].text.endsWith(QStringLiteral("\r\n") + count + QStringLiteral("\r\n") +
                                         reason),
                 qPrintable(boxes_[0].text));
        if (language == QStringLiteral("en"))
            QCOMPARE(boxes_[0].text,
                     kComplete + QStringLiteral("\r\n0 entries listed\r\n") + reason);
        QCOMPARE(status(), count);
    }

    // Folders the walk cannot read are counted in the status bar and named in the box,
    // the first five and how many more; a start folder that cannot be read is the
    // reason the listing is empty.
    void unreadableFoldersAreNamed() {
#if defined(__SANITIZE_THREAD__)
        // The unprivileged walk runs in a child forked from this threaded process,
        // which ThreadSanitizer's run-time does not survive.
        QSKIP("a forked child cannot run under ThreadSanitizer");
#endif
        tavrin::test::TestTree tree("f a.txt 1\nd locked\nf locked/x 1\nd open\n");
        for (int i = 0; i < 7; ++i) tree.folder("open/n" + std::to_string(i));
        QCOMPARE(::chmod(tree.root().c_str(), 0755), 0);
        QCOMPARE(::chmod(tree.path("open").c_str(), 0755), 0);
        for (const std::string folder : {"locked", "open/n0", "open/n1", "open/n2", "open/n3",
                                         "open/n4", "open/n5", "open/n6"})
            QCOMPARE(::chmod(tree.path(folder).c_str(), 0), 0);
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));

        tavrin::ListingRequest request;
        request.folder = tree.root();
        request.show = tavrin::kShowFilesAndFolders;
        request.scanSubFolders = true;
        // The order of the walk: the folders met, depth first, in readdir order.
        QStringList walked;
        for (const std::string& top : tree.readdirOrder("")) {
            if (top == "locked") walked << QString::fromStdString(tree.path(top));
            if (top != "open") continue;
            for (const std::string& inner : tree.readdirOrder("open"))
                walked << QString::fromStdString(tree.path("open/" + inner));
        }
        QCOMPARE(walked.size(), 8);
        QStringList expected{QStringLiteral("10 entries listed"), QString(),
                             QStringLiteral("Folders that could not be read:")};
        for (int i = 0; i < 5; ++i) expected << QStringLiteral("'%1': %2").arg(walked[i], denied);
        expected << QStringLiteral("\u2026and 3 more");
        QCOMPARE(summarizeUnprivileged(request),
                 expected.join(QStringLiteral("\r\n")) +
                     QStringLiteral("|10 entries listed, 8 folders could not be read"));

        request.folder = tree.path("locked");
        QCOMPARE(summarizeUnprivileged(request),
                 QStringLiteral("0 entries listed\r\nThe folder could not be read: %1.\r\n\r\n"
                                "Folders that could not be read:\r\n'%2': %1|0 entries listed, "
                                "1 folder could not be read")
                     .arg(denied, QString::fromStdString(tree.path("locked"))));
    }

    // An entry that cannot be examined (a link into a locked folder, a file in a
    // folder that may be read but not searched) is named itself, apart from the
    // folders, and is no reason for an empty listing: its folder was read.
    void inaccessibleEntriesAreNamed_data() {
        QTest::addColumn<QString>("folder");  // in the tree, listed
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<QString>("expected");  // $T: the tree's root; $D: the errno's text
        QTest::newRow("link into a locked folder")
            << "top" << int(tavrin::kShowFiles) << false
            << "1 entry listed\r\n\r\nEntries that could not be accessed:\r\n"
               "'$T/top/link-into-locked': $D|1 entry listed, 1 entry could not be accessed";
        QTest::newRow("no sub-folder besides a link into a locked folder")
            << "top" << int(tavrin::kShowFolders) << false
            << "0 entries listed\r\nThe folder holds no sub-folders: choose \"Files\" or "
               "\"Files and Folders\" in \"Show:\".\r\n\r\nEntries that could not be accessed:\r\n"
               "'$T/top/link-into-locked': $D|0 entries listed, 1 entry could not be accessed";
        // The names in the folder without search permission are listed: no sizes asked.
        QTest::newRow("a folder and an entry")
            << "" << int(tavrin::kShowFiles) << false
            << "8 entries listed\r\n\r\nFolders that could not be read:\r\n'$T/locked': $D\r\n\r\n"
               "Entries that could not be accessed:\r\n'$T/top/link-into-locked': $D|8 entries "
               "listed, 1 folder could not be read, 1 entry could not be accessed";
        QTest::newRow("sizes in a folder without search permission")
            << "nosearch" << int(tavrin::kShowFiles) << true
            << "7 entries listed\r\n\r\nEntries that could not be accessed:\r\n$FIRST5\r\n"
               "\u2026and 2 more|7 entries listed, 7 entries could not be accessed";
    }

    void inaccessibleEntriesAreNamed() {
#if defined(__SANITIZE_THREAD__)
        QSKIP("a forked child cannot run under ThreadSanitizer");
#endif
        QFETCH(QString, folder);
        QFETCH(int, show);
        QFETCH(bool, sizes);
        QFETCH(QString, expected);
        tavrin::test::TestTree tree(
            "d locked\nf locked/x 1\nd top\nl top/link-into-locked ../locked/x\nd nosearch\n");
        for (int i = 0; i < 7; ++i) tree.file("nosearch/f" + std::to_string(i), 1);
        QCOMPARE(::chmod(tree.root().c_str(), 0755), 0);
        QCOMPARE(::chmod(tree.path("top").c_str(), 0755), 0);
        QCOMPARE(::chmod(tree.path("locked").c_str(), 0), 0);
        QCOMPARE(::chmod(tree.path("nosearch").c_str(), 0644), 0);
        const QString root = QString::fromStdString(tree.root());
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        QStringList first;
        for (const std::string& name : tree.readdirOrder("nosearch")) {
            if (first.size() < 5)
                first << QStringLiteral("'%1/nosearch/%2': %3")
                             .arg(root, QString::fromStdString(name), denied);
        }

        tavrin::ListingRequest request;
        request.folder = folder.isEmpty() ? tree.root() : tree.path(folder.toStdString());
        request.show = show;
        request.scanSubFolders = folder.isEmpty();
        tavrin::SwitchColumn(request.columns, tavrin::Column::kSize, sizes);
        QCOMPARE(summarizeUnprivileged(request),
                 QString(expected)
                     .replace(QStringLiteral("$FIRST5"), first.join(QStringLiteral("\r\n")))
                     .replace(QStringLiteral("$T"), root)
                     .replace(QStringLiteral("$D"), denied));
    }
};

QTEST_MAIN(ListingSummaryTest)
#include "test_listing_summary.moc"
