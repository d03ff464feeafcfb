// The settings file kept safe, read safely and never lost: what is there instead of
// a regular file is left alone, a link to one is written through, a bad line or a
// huge count or size costs only itself, two windows keep each other's folders, the
// window's place comes back, and a change is saved without waiting for Quit.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "window/form/MainWindow.h"
#include "window/input/FolderBox.h"
#include "window/settings/RememberedSettings.h"
#include "window/settings/SettingsKeeper.h"

namespace {

// Standard error into a memory file while the object lives.
class StandardErrorCapture {
  public:
    StandardErrorCapture() : file_(::memfd_create("stderr", MFD_CLOEXEC)), saved_(::dup(2)) {
        std::fflush(stderr);
        ::dup2(file_, 2);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        ::close(file_);
    }
    QString text() const {
        std::fflush(stderr);
        QByteArray bytes(qsizetype(::lseek(file_, 0, SEEK_END)), '\0');
        if (::pread(file_, bytes.data(), std::size_t(bytes.size()), 0) != bytes.size()) return {};
        return QString::fromLocal8Bit(bytes);
    }

  private:
    int file_;
    int saved_;
};

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes this process has read so far, from any file.
qulonglong bytesRead() {
    const QList<QByteArray> lines = contentOf(QStringLiteral("/proc/self/io")).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("rchar: ")) return line.mid(7).toULongLong();
    }
    return 0;
}

FolderBox* folderBoxOf(const TtavForm1& form) {
    return form.findChild<FolderBox*>("tavDirectoryEdit1");
}
QCheckBox* checkOf(const TtavForm1& form, const char* name) {
    return form.findChild<QCheckBox*>(name);
}

}  // namespace

class SettingsKeptTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> home_;

    QString file() const { return tavrin::SettingsFilePath(); }
    QString folder() const { return QFileInfo(file()).path(); }
    QString place(const QString& name) const { return home_->filePath(name); }
    void write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(content), content.size());
    }
    // A window with something of its own to remember.
    std::unique_ptr<TtavForm1> windowWithChoices() {
        auto form = std::make_unique<TtavForm1>();
        folderBoxOf(*form)->setFolderBytes("/srv/listed");
        checkOf(*form, "tavCheckBox1")->setChecked(true);
        return form;
    }

  private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(place("config")));
        QVERIFY(QDir().mkpath(folder()));
    }

    // Whatever is there instead of a regular file is read without waiting and never
    // written to or replaced; a save says so in one line.
    void notRegularLeftAlone_data() {
        QTest::addColumn<QString>("made");  // fifo, device, folder, socket
        QTest::addColumn<bool>("linked");   // the settings path is a link to it
        for (const char* made : {"fifo", "device", "folder", "socket"}) {
            QTest::addRow("a %s", made) << made << false;
            QTest::addRow("a link to a %s", made) << made << true;
        }
    }

    void notRegularLeftAlone() {
        QFETCH(QString, made);
        QFETCH(bool, linked);
        const QString thing = linked ? place("elsewhere/thing") : file();
        QVERIFY(QDir().mkpath(QFileInfo(thing).path()));
        const QByteArray path = QFile::encodeName(thing);
        if (made == "fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (made == "device") {
            // A twin of /dev/null made here, never a real device's node.
            if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("device nodes cannot be made here (mknod needs CAP_MKNOD)");
        } else if (made == "folder") {
            QVERIFY(QDir().mkpath(thing));
        } else {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(listener);
        }
        if (linked) QCOMPARE(::symlink(path.constData(), QFile::encodeName(file()).constData()), 0);
        const struct stat before = statOf(thing);

        auto form = windowWithChoices();
        tavrin::RestoreWindowSettings(*form);  // returns: a FIFO is not opened
        QCOMPARE(folderBoxOf(*form)->folderBytes(), QByteArray("/srv/listed"));
        StandardErrorCapture err;
        QVERIFY(!tavrin::SaveWindowSettings(*form));
        const struct stat after = statOf(thing);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        if (linked) QVERIFY(S_ISLNK(statOf(file()).st_mode));
        QVERIFY2(err.text().startsWith("tavrin-utility: ") && err.text().count('\n') == 1 &&
                     err.text().contains("not a regular file; the settings are not saved"),
                 qPrintable(err.text()));
    }

    // A link to a regular file (as dotfile managers make) is written through: the
    // link stays as it was, the file it leads to gets the settings, in its mode, and
    // keys of other versions stay.
    void linkToARegularFileFollowed() {
        const QString target = place("dotfiles/tavrin.conf");
        write(target, "[General]\nfromElsewhere=kept\nscanSubFolders=false\n");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        QCOMPARE(::symlink("../../dotfiles/tavrin.conf", QFile::encodeName(file()).constData()), 0);

        auto form = windowWithChoices();
        QVERIFY(tavrin::SaveWindowSettings(*form));
        QCOMPARE(QFile::symLinkTarget(file()), target);
        QVERIFY(S_ISLNK(statOf(file()).st_mode));
        const QByteArray saved = contentOf(target);
        QVERIFY2(saved.contains("\nscanSubFolders=true\n") &&
                     saved.contains("\nfromElsewhere=kept\n") &&
                     saved.contains("folder=@ByteArray(/srv/listed)"),
                 saved.constData());
        QCOMPARE(statOf(target).st_mode & 0777, mode_t(0640));
        // Nothing left behind beside either.
        QCOMPARE(QDir(place("dotfiles"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"tavrin.conf"});
    }

    // A link that another user made (in a settings folder that root uses with the
    // user's HOME) is not followed: root's save would replace any file it names.
    void linkOfAnotherUserNotFollowed() {
        if (::geteuid() != 0) QSKIP("only root can give a link to another user");
        const QString target = place("elsewhere/precious");
        write(target, "not settings\n");
        QCOMPARE(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file()).constData()),
            0);
        QCOMPARE(::lchown(QFile::encodeName(file()).constData(), 65534, 65534), 0);
        auto form = windowWithChoices();
        StandardErrorCapture err;
        QVERIFY(!tavrin::SaveWindowSettings(*form));
        QCOMPARE(contentOf(target), QByteArray("not settings\n"));
        QVERIFY2(err.text().contains("a link of another user's"), qPrintable(err.text()));
    }

    // One line that is not a setting costs only itself; the file, not read whole, is
    // not written over but kept as .bak, and the values read from it are saved anew.
    void badLineCostsOnlyItself() {
        const QByteArray original =
            "[General]\nscanSubFolders=true\nshowFullPath=true\nthis line has no equals sign\n"
            "showFileSize=true\n";
        write(file(), original);
        auto form = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*form);
        QVERIFY(checkOf(*form, "tavCheckBox1")->isChecked());
        QVERIFY(checkOf(*form, "tavCheckGroup2Item0")->isChecked());
        QVERIFY(checkOf(*form, "tavCheckGroup2Item1")->isChecked());
        QVERIFY(!checkOf(*form, "tavCheckGroup2Item2")->isChecked());

        StandardErrorCapture err;
        QVERIFY(tavrin::SaveWindowSettings(*form));
        QCOMPARE(contentOf(file() + ".bak"), original);
        const QByteArray saved = contentOf(file());
        QVERIFY(!saved.contains("no equals"));
        QVERIFY(saved.contains("\nscanSubFolders=true\n") &&
                saved.contains("\nshowFileSize=true\n"));
        QVERIFY2(err.text().contains("line 4 is not a setting") && err.text().contains(".bak"),
                 qPrintable(err.text()));
    }

    // The recent folders are read for the indices the list can hold, whatever number
    // the file claims: a claim of 2^31 - 1 is read as fast as one of 2.
    void hugeCountReadToTheList_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("kept");
        QTest::newRow("two, and a size of 2^31 - 1") << 2 << QByteArray("2147483647") << 2;
        QTest::newRow("twelve of twelve") << 12 << QByteArray("12") << 10;
    }

    void hugeCountReadToTheList() {
        QFETCH(int, entries);
        QFETCH(QByteArray, size);
        QFETCH(int, kept);
        QByteArray text = "[recentFolders]\n";
        for (int i = 1; i <= entries; ++i)
            text += QByteArray::number(i) + "\\path=/f" + QByteArray::number(i) + "\n";
        text += "size=" + size + "\n";
        write(file(), text);
        auto form = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*form);
        const std::vector<QByteArray>& recent = folderBoxOf(*form)->recentFolders();
        QCOMPARE(int(recent.size()), kept);
        QCOMPARE(recent.front(), QByteArray("/f1"));
        QCOMPARE(recent.back(), "/f" + QByteArray::number(kept));
    }

    // A settings file of 100 MB: read no further than the bound, its values there
    // taken, and never written back: kept as it is (.bak) beside the new one.
    void hugeFileReadToTheBound() {
        write(file(), "[General]\nscanSubFolders=true\nshowFullPath=true\n");
        QCOMPARE(::truncate(QFile::encodeName(file()).constData(), 100 << 20), 0);
        const struct stat before = statOf(file());
        auto form = std::make_unique<TtavForm1>();
        const qulonglong readBefore = bytesRead();
        tavrin::RestoreWindowSettings(*form);
        const qulonglong read = bytesRead() - readBefore;
        QVERIFY2(read <= (2u << 20), qPrintable(QString::number(read)));
        QVERIFY(checkOf(*form, "tavCheckBox1")->isChecked());
        QVERIFY(checkOf(*form, "tavCheckGroup2Item0")->isChecked());

        StandardErrorCapture err;
        QVERIFY(tavrin::SaveWindowSettings(*form));
        const struct stat kept = statOf(file() + ".bak");
        QCOMPARE(kept.st_ino, before.st_ino);
        QCOMPARE(kept.st_size, off_t(100) << 20);
        QVERIFY(statOf(file()).st_size < 4096);
        QVERIFY2(err.text().contains("larger than 1024 KiB"), qPrintable(err.text()));
    }

    // Two windows open at once: each save keeps the folders the other listed.
    void twoWindowsMergeRecentFolders() {
        write(file(), "[recentFolders]\n1\\path=@ByteArray(/old)\nsize=1\n");
        auto first = std::make_unique<TtavForm1>();
        auto second = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*first);
        tavrin::RestoreWindowSettings(*second);
        folderBoxOf(*first)->noteListed("/first");
        folderBoxOf(*second)->noteListed("/second");
        QVERIFY(tavrin::SaveWindowSettings(*first));
        QVERIFY(tavrin::SaveWindowSettings(*second));
        auto third = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*third);
        QCOMPARE(folderBoxOf(*third)->recentFolders(),
                 (std::vector<QByteArray>{"/second", "/old", "/first"}));
    }

    // A clear in one window reaches the file; the other window's next save does not
    // bring those folders back, only what it listed since.
    void clearInOneWindowKept() {
        write(file(), "[recentFolders]\n1\\path=@ByteArray(/a)\n2\\path=@ByteArray(/b)\nsize=2\n");
        auto first = std::make_unique<TtavForm1>();
        auto second = std::make_unique<TtavForm1>();
        auto* firstKeeper = new tavrin::SettingsKeeper(*first);
        auto* secondKeeper = new tavrin::SettingsKeeper(*second);
        QCOMPARE(folderBoxOf(*second)->recentFolders().size(), std::size_t(2));
        folderBoxOf(*first)->clearRecentFolders();
        QVERIFY(firstKeeper->finish(std::chrono::seconds(10)));
        folderBoxOf(*second)->noteListed("/c");
        QVERIFY(secondKeeper->finish(std::chrono::seconds(10)));
        auto third = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*third);
        QCOMPARE(folderBoxOf(*third)->recentFolders(), std::vector<QByteArray>{"/c"});
    }

    // The window comes back where it was, as large, and maximized when it was.
    void placeRoundTrip_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("a normal window") << false;
        QTest::newRow("a maximized window") << true;
    }

    void placeRoundTrip() {
        QFETCH(bool, maximized);
        auto first = std::make_unique<TtavForm1>();
        first->setGeometry(QRect(123, 95, 700, 520));
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        if (maximized) {
            first->showMaximized();
            QTRY_VERIFY(first->isMaximized());
            QTRY_VERIFY(first->size() != QSize(700, 520));
        }
        if (!maximized) QTRY_COMPARE(first->geometry(), QRect(123, 95, 700, 520));
        QVERIFY(tavrin::SaveWindowSettings(*first));

        auto second = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*second);
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        QTRY_COMPARE(second->isMaximized(), maximized);
        QTRY_COMPARE(second->geometry(), first->geometry());
        QCOMPARE(second->normalGeometry(), first->normalGeometry());
        QCOMPARE(second->normalGeometry(), QRect(123, 95, 700, 520));
    }

    // A place that no screen shows any more (a screen since unplugged) is not taken
    // as it was: the window comes back on a screen that is there.
    void placeOffTheScreensMovedOn() {
        auto first = std::make_unique<TtavForm1>();
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        const QRect screen = first->screen()->availableGeometry();
        first->setGeometry(QRect(screen.right() + 2000, screen.bottom() + 2000, 700, 520));
        QTRY_COMPARE(first->geometry().topLeft(),
                     QPoint(screen.right() + 2000, screen.bottom() + 2000));
        QVERIFY(tavrin::SaveWindowSettings(*first));
        auto second = std::make_unique<TtavForm1>();
        tavrin::RestoreWindowSettings(*second);
        QVERIFY2(screen.intersects(second->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(second->x()).arg(second->y())));
        QCOMPARE(second->size(), QSize(700, 520));
    }

    // A change is saved a moment later, while the window stays open.
    void savedWhenAChoiceChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("line");  // the file holds it once saved
        QTest::newRow("a check box") << "check" << QByteArray("\nshowFileSize=true\n");
        QTest::newRow("the Show item") << "item" << QByteArray("\nitem=1\n");
        QTest::newRow("typed patterns") << "patterns" << QByteArray("\ntext=*.png\n");
        QTest::newRow("the folder typed") << "typed" << QByteArray("folder=@ByteArray(/typed)\n");
        QTest::newRow("a folder listed") << "listed" << QByteArray("1\\path=@ByteArray(/listed)\n");
    }

    void savedWhenAChoiceChanges() {
        QFETCH(QString, change);
        QFETCH(QByteArray, line);
        auto form = std::make_unique<TtavForm1>();
        new tavrin::SettingsKeeper(*form);
        auto* combo = form->findChild<QComboBox*>("tavComboBox1");
        if (change == "check") checkOf(*form, "tavCheckGroup2Item1")->setChecked(true);
        if (change == "item") combo->setCurrentIndex(1);
        if (change == "patterns") combo->setEditText(QStringLiteral("*.png"));
        if (change == "typed") folderBoxOf(*form)->setFolderBytes("/typed");
        if (change == "listed") folderBoxOf(*form)->noteListed("/listed");
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(file()).contains(line), 10000);
    }
};

QTEST_MAIN(SettingsKeptTest)
#include "test_settings_kept.moc"
