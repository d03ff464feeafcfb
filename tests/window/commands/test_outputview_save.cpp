// Saving the listing: Ctrl+S and the context menu ask for a file through the dialog
// seam and write the lines as tavrin-list prints them, on a worker thread; a
// failure names the file and the reason and never leaves a half file under the
// chosen name, nor a temporary one.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/commands/SaveListing.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

// What tavrin-list of this build prints for `arguments`.
QByteArray tavrinList(const std::vector<std::string>& arguments) {
    tavrin::test::ProgramRun run;
    run.program = TAVRIN_LIST_PROGRAM;
    run.arguments = arguments;
    run.env = {"TZ=UTC", "LC_ALL=C.UTF-8"};
    return QByteArray::fromStdString(tavrin::test::RunProgram(run).out);
}

// Waits for the save job of `commands` to end.
bool saved(tavrin::ListingCommands* commands) {
    return QTest::qWaitFor([commands] { return !commands->isWorking(); }, 30000);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Names of a folder's entries, hidden ones, links and FIFOs included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

tavrin::LineStore storeOf(const std::vector<std::string>& lines) {
    tavrin::LineStore store;
    for (const std::string& line : lines) store.append(line);
    return store;
}

}  // namespace

class SaveTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::SaveDialogAnswer> dialogs_;

    std::vector<QString> asked() const {
        std::vector<QString> titles;
        for (const auto& seen : dialogs_->seen) titles.push_back(seen.title);
        return titles;
    }

  private slots:
    void init() {
        openWindow(false);  // the boxes only: the tests make their own windows
        dialogs_ = std::make_unique<tavrin::test::SaveDialogAnswer>();
    }

    void cleanup() {
        dialogs_.reset();
        closeWindow();
    }

    // The window's listing with every option, saved by Ctrl+S and by the context
    // menu: the file holds what tavrin-list prints (odd names escaped, bad UTF-8 kept).
    void savedBytesAreTavrinListOutput_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+S") << false;
        QTest::newRow("context menu") << true;
    }

    void savedBytesAreTavrinListOutput() {
        QFETCH(bool, byMenu);
        tavrin::test::TestTree tree("f a.txt 3 1336122420\nd sub\nf sub/c.txt 1\n");
        tree.file("tab\there", 1);
        tree.file("new\nline", 2);
        tree.file("bad\xff\xfe.txt", 3);
        tree.file("caf\xc3\xa9 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a.txt", 4);
        TtavForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QLineEdit*>("tavDirectoryEdit1")
            ->setText(QString::fromStdString(tree.root()));
        form.findChild<QComboBox*>("tavComboBox1")->setCurrentIndex(2);
        form.findChild<QCheckBox*>("tavCheckBox1")->setChecked(true);
        for (int i = 0; i < 3; ++i)
            form.findChild<QCheckBox*>(QStringLiteral("tavCheckGroup2Item%1").arg(i))
                ->setChecked(true);
        QTest::mouseClick(form.findChild<QPushButton*>("tavList"), Qt::LeftButton);
        QTRY_VERIFY(!form.isListing());

        tavrin::test::TestTree out;
        dialogs_->path = QString::fromStdString(out.root()) + QStringLiteral("/listing.txt");
        auto* memo = form.findChild<OutputView*>("tavMemo1");
        if (byMenu) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    memo->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(memo->viewport(), &event);
            // The menu goes (deleted on close) once the dialog takes over.
            QPointer<QMenu> menu = memo->findChild<QMenu*>(QStringLiteral("outputViewContextMenu"));
            QVERIFY(menu);
            QAction* save = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().remove(QLatin1Char('&')) ==
                    QStringLiteral("Save Listing As\u2026"))
                    save = action;
            }
            QVERIFY(save);
            QVERIFY(save->isEnabled());
            save->trigger();
            if (menu) menu->close();
        } else {
            QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(asked(), std::vector<QString>{QStringLiteral("Save Listing As")});
        QVERIFY(saved(form.findChild<tavrin::ListingCommands*>()));
        QVERIFY(boxes_.size() == 1 && boxes_[0].caption == QStringLiteral("Listing Complete"));

        const QByteArray expected = tavrinList(
            {"--show", "both", "--recursive", "--full-path", "--size", "--date", tree.root()});
        QVERIFY(expected.contains("\\011"));
        QCOMPARE(readFile(dialogs_->path), expected);
        QCOMPARE(entries(QString::fromStdString(out.root())), QStringList{"listing.txt"});
        QCOMPARE(form.findChild<QStatusBar*>("tavStatusBar")->currentMessage(),
                 QStringLiteral("Listing saved to \"%1\"").arg(dialogs_->path));
    }

    // Saving over an existing file replaces it whole and keeps its permissions.
    void replacesAnExistingFile() {
        tavrin::test::TestTree out;
        const QString path = QString::fromStdString(out.root()) + QStringLiteral("/old.txt");
        writeFile(path, QByteArray(100000, 'o'));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QCOMPARE(tavrin::WriteListingFile(storeOf({"one", "", "three"}), path), 0);
        QCOMPARE(readFile(path), QByteArray("one\n\nthree\n"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        QCOMPARE(entries(QString::fromStdString(out.root())), QStringList{"old.txt"});
    }

    // What is at the chosen name decides how it is written: a link is followed and
    // stays a link; a file with other links or another owner keeps its inode, owner
    // and links; anything but a regular file is refused and left as it was.
    void whatIsThere_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("link to a file") << "link" << 0;
        QTest::newRow("link to a link to a file") << "link2" << 0;
        QTest::newRow("link to a missing file") << "dangling" << 0;
        QTest::newRow("hard-linked file") << "hardlink" << 0;
        QTest::newRow("another user's file") << "foreign" << 0;
        QTest::newRow("FIFO") << "fifo" << tavrin::kSaveNotRegularFile;
        QTest::newRow("link to a device") << "device" << tavrin::kSaveNotRegularFile;
        QTest::newRow("folder") << "folder" << tavrin::kSaveNotRegularFile;
    }

    void whatIsThere() {
        QFETCH(QString, kind);
        QFETCH(int, error);
        tavrin::test::TestTree out;
        const QString root = QString::fromStdString(out.root());
        const QString target = root + QStringLiteral("/target.txt");
        const QString chosen = root + QStringLiteral("/chosen.txt");
        const QByteArray chosenBytes = QFile::encodeName(chosen);
        const QByteArray old("old contents\n");
        writeFile(target, old);
        if (kind == "link") {
            QVERIFY(QFile::link(QStringLiteral("target.txt"), chosen));
        } else if (kind == "link2") {
            QVERIFY(QFile::link(QStringLiteral("target.txt"), root + QStringLiteral("/mid")));
            QVERIFY(QFile::link(root + QStringLiteral("/mid"), chosen));
        } else if (kind == "dangling") {
            QVERIFY(QFile::remove(target));
            QVERIFY(QFile::link(QStringLiteral("target.txt"), chosen));
        } else if (kind == "hardlink") {
            QCOMPARE(::link(QFile::encodeName(target).constData(), chosenBytes.constData()), 0);
        } else if (kind == "foreign") {
            QVERIFY(QFile::rename(target, chosen));
            QCOMPARE(::chown(chosenBytes.constData(), 65534, 65534), 0);
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(chosenBytes.constData(), 0644), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), chosen));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(chosen));
        }
        struct stat before {};
        ::lstat(chosenBytes.constData(), &before);

        QCOMPARE(tavrin::WriteListingFile(storeOf({"new", "lines"}), chosen), error);
        struct stat after {};
        QCOMPARE(::lstat(chosenBytes.constData(), &after), 0);
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);  // a link stays a link
        if (kind == "link" || kind == "link2" || kind == "dangling") {
            QCOMPARE(readFile(target), QByteArray("new\nlines\n"));
        } else if (kind == "hardlink") {
            QCOMPARE(readFile(chosen), QByteArray("new\nlines\n"));
            QCOMPARE(readFile(target), QByteArray("new\nlines\n"));
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_nlink, nlink_t(2));
        } else if (kind == "foreign") {
            QCOMPARE(readFile(chosen), QByteArray("new\nlines\n"));
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_uid, uid_t(65534));
            QCOMPARE(after.st_gid, gid_t(65534));
        } else if (kind == "device") {
            QCOMPARE(readFile(target), old);
        }
        // Nothing left behind.
        QStringList expected{"chosen.txt", "target.txt"};
        if (kind == "link2") expected << "mid";
        if (kind == "foreign") expected.removeOne("target.txt");
        expected.sort();
        QCOMPARE(entries(root), expected);
        QVERIFY(tavrin::SaveErrorText(error).size() > 0);
    }

    // A folder that cannot be written (as the unprivileged user, since root may
    // write anywhere): a file there that may be written is written in place, and
    // one that may not keeps its contents; no temporary file is left either way.
    void lockedFolder_data() {
        QTest::addColumn<bool>("fileOwnedByUser");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<int>("error");
        QTest::newRow("own writable file") << true << true << 0;
        QTest::newRow("someone else's writable file") << false << true << 0;
        QTest::newRow("read-only file") << false << false << EACCES;
    }

    void lockedFolder() {
        QFETCH(bool, fileOwnedByUser);
        QFETCH(bool, fileWritable);
        QFETCH(int, error);
        tavrin::test::TestTree out;
        const QString folder = QString::fromStdString(out.root()) + QStringLiteral("/locked");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/listing.txt");
        const QByteArray pathBytes = QFile::encodeName(path);
        writeFile(path, "old contents\n");
        QCOMPARE(::chmod(pathBytes.constData(), fileWritable ? 0666 : 0644), 0);
        if (fileOwnedByUser) QCOMPARE(::chown(pathBytes.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(out.root().c_str(), 0755), 0);
        struct stat before {};
        QCOMPARE(::stat(pathBytes.constData(), &before), 0);
        const tavrin::LineStore store = storeOf({"new", "lines"});
        const int status =
            tavrin::test::RunUnprivileged([&] { return tavrin::WriteListingFile(store, path); });
        QCOMPARE(status, error);
        QCOMPARE(readFile(path), error == 0 ? QByteArray("new\nlines\n") : "old contents\n");
        struct stat after {};
        QCOMPARE(::stat(pathBytes.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(entries(folder), QStringList{"listing.txt"});
        const QStringList leftInTemp =
            QDir(QDir::tempPath())
                .entryList({QStringLiteral(".tavrin-save-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftInTemp.isEmpty(), qPrintable(leftInTemp.join(' ')));
    }

    // Where the dialog starts: the folder of the last good save, else the listed
    // folder, else home; never in /proc, /sys or /dev, where a reader may block. A
    // failed save does not move it.
    void dialogStart_data() {
        QTest::addColumn<QString>("lastGoodSave");
        QTest::addColumn<QString>("listedFolder");
        QTest::addColumn<QString>("start");  // "~" stands for the home folder
        QTest::newRow("nothing yet") << ""
                                     << ""
                                     << "~";
        QTest::newRow("listed folder") << ""
                                       << "/srv/data"
                                       << "/srv/data";
        QTest::newRow("last good save") << "/tmp/x.txt"
                                        << "/srv/data"
                                        << "/tmp";
        QTest::newRow("listing of /proc") << ""
                                          << "/proc"
                                          << "~";
        QTest::newRow("listing of /sys/class") << ""
                                               << "/sys/class"
                                               << "~";
        QTest::newRow("save into /dev/shm") << "/dev/shm/x.txt"
                                            << "/srv"
                                            << "/srv";
        QTest::newRow("by a dot-dot") << "/tmp/../proc/kmsg"
                                      << ""
                                      << "~";
        QTest::newRow("/processes is no /proc") << "/processes/x.txt"
                                                << ""
                                                << "/processes";
        QTest::newRow("saved in the root") << "/x.txt"
                                           << ""
                                           << "/";
    }

    void dialogStart() {
        QFETCH(QString, lastGoodSave);
        QFETCH(QString, listedFolder);
        QFETCH(QString, start);
        if (start == QStringLiteral("~")) start = QDir::homePath();
        QCOMPARE(tavrin::SaveDialogStart({lastGoodSave.toUtf8(), listedFolder.toUtf8()}),
                 start.toUtf8());
    }

    // A folder whose name is not UTF-8 is found again by its bytes.
    void dialogStartKeepsBytes() {
        QCOMPARE(tavrin::SaveDialogStart({{}, QByteArray("/srv/caf\xe9")}),
                 QByteArray("/srv/caf\xe9"));
        QCOMPARE(tavrin::SaveDialogStart({QByteArray("/srv/caf\xe9/x.txt"), {}}),
                 QByteArray("/srv/caf\xe9"));
    }

    // Through the view: after a save that failed in /proc the dialog opens where the
    // last good save went, and the listed folder before any.
    void dialogStartAfterAFailure() {
        tavrin::test::TestTree tree("f a.txt 1\n");
        TtavForm1 form;
        form.show();
        form.findChild<QLineEdit*>("tavDirectoryEdit1")
            ->setText(QString::fromStdString(tree.root()));
        QTest::mouseClick(form.findChild<QPushButton*>("tavList"), Qt::LeftButton);
        QTRY_VERIFY(!form.isListing());
        auto* save = form.findChild<QAction*>("saveListingAction");
        QVERIFY(save);
        auto* commands = form.findChild<tavrin::ListingCommands*>();
        tavrin::test::TestTree out;
        const QString good = QString::fromStdString(out.root()) + QStringLiteral("/good.txt");
        for (const QString& answer : {QStringLiteral("/proc/tavrin-no-such-file.txt"), good,
                                      QStringLiteral("/proc/tavrin-no-such-file.txt"), QString()}) {
            dialogs_->path = answer;
            save->trigger();
            QVERIFY(saved(commands));
        }
        std::vector<QString> starts;
        for (const auto& seen : dialogs_->seen) starts.push_back(seen.folder);
        const QString root = QString::fromStdString(tree.root());
        const QString goodFolder = QString::fromStdString(out.root());
        QCOMPARE(starts, (std::vector<QString>{root, root, goodFolder, goodFolder}));
        QCOMPARE(readFile(good), QByteArray("a.txt\n"));
        QCOMPARE(boxCaptions(), (QStringList{"Listing Complete", "Save Failed", "Save Failed"}));
    }

    // A full file system (a 64 KiB tmpfs, where this user may mount one).
    void fullDiskLeavesTheTarget() {
        tavrin::test::TestTree out;
        const QString folder = QString::fromStdString(out.root()) + QStringLiteral("/small");
        QVERIFY(QDir().mkdir(folder));
        if (::mount("tavrin-test", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") !=
            0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here: ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
        const QString path = folder + QStringLiteral("/listing.txt");
        writeFile(path, "old contents\n");
        std::vector<std::string> lines(5000, std::string(100, 'x'));
        const int error = tavrin::WriteListingFile(storeOf(lines), path);
        const QByteArray after = readFile(path);
        const QStringList left = entries(folder);
        // Written in place (another owner): the copy made first, or the write
        // itself, finds the disk full; the file is put back as it was.
        const QByteArray pathBytes = QFile::encodeName(path);
        writeFile(path, QByteArray(20000, 'o'));
        const int chowned = ::chown(pathBytes.constData(), 65534, 65534);
        const int inPlaceError = tavrin::WriteListingFile(storeOf(lines), path);
        const QByteArray inPlaceAfter = readFile(path);
        const QStringList inPlaceLeft = entries(folder);
        ::umount(QFile::encodeName(folder).constData());
        QCOMPARE(error, ENOSPC);
        QCOMPARE(after, QByteArray("old contents\n"));
        QCOMPARE(left, QStringList{"listing.txt"});
        QCOMPARE(chowned, 0);
        QCOMPARE(inPlaceError, ENOSPC);
        QCOMPARE(inPlaceAfter, QByteArray(20000, 'o'));
        QCOMPARE(inPlaceLeft, QStringList{"listing.txt"});
    }

    // Through the view: a name the dialog finds unusable gets a box naming the file
    // and the system's reason, and the dialog stays; a write that fails gets one too;
    // a cancelled dialog writes nothing; an empty view asks nothing.
    void failureBoxAndCancel() {
        OutputView view;
        tavrin::ListingCommands commands(&view);
        commands.saveListingAs();
        QVERIFY(dialogs_->seen.empty());
        view.appendLine("line");
        dialogs_->path = QStringLiteral("/nonexistent-folder-of-tavrin/listing.txt");
        commands.saveListingAs();
        QVERIFY(dialogs_->stayedOpen);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Cannot Save"));
        QCOMPARE(boxes_[0].text,
                 QStringLiteral("\"%1\" cannot be written.\r\n\r\n%2")
                     .arg(dialogs_->path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        dialogs_->path = QStringLiteral("/proc/tavrin-no-such-file.txt");
        commands.saveListingAs();
        QVERIFY(saved(&commands));
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(boxes_[1].caption, QStringLiteral("Save Failed"));
        QVERIFY(boxes_[1].text.startsWith(
            QStringLiteral("The listing could not be saved to \"%1\".\r\n\r\n")
                .arg(dialogs_->path)));
        dialogs_->path.clear();
        commands.saveListingAs();
        QCOMPARE(dialogs_->seen.size(), std::size_t(3));
        QCOMPARE(boxes_.size(), std::size_t(2));
        QVERIFY(!commands.isWorking());
    }
};

QTEST_MAIN(SaveTest)
#include "test_outputview_save.moc"
