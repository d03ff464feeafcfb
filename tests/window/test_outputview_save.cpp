// Saving the listing: Ctrl+S and the context menu ask for a file through the seam
// and write the lines as tavrin-list prints them; a failure names the file and the
// reason and never leaves a half file under the chosen name, nor a temporary one.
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
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lister/ListFolder.h"
#include "tests/support/TestTree.h"
#include "window/MainWindow.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"
#include "window/SaveListing.h"

namespace {

class StringSink : public tavrin::LineSink {
  public:
    void append(std::string_view line) override {
        text.append(line);
        text.push_back('\n');
    }
    std::string text;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Names of a folder's entries, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

tavrin::LineStore storeOf(const std::vector<std::string>& lines) {
    tavrin::LineStore store;
    for (const std::string& line : lines) store.append(line);
    return store;
}

}  // namespace

class SaveTest : public QObject {
    Q_OBJECT

  private:
    std::vector<tavrin::MessageBoxRequest> boxes_;
    std::vector<QString> asked_;
    QString answer_;

  private slots:
    void init() {
        boxes_.clear();
        asked_.clear();
        tavrin::SetMessageBoxHandler([this](const tavrin::MessageBoxRequest& request) {
            boxes_.push_back(request);
            return tavrin::MessageBoxAnswer::Ok;
        });
        tavrin::SetSaveFileChooser([this](QWidget*, const QString& title, const QString&) {
            asked_.push_back(title);
            return answer_;
        });
    }

    void cleanup() {
        tavrin::SetMessageBoxHandler({});
        tavrin::SetSaveFileChooser({});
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
        answer_ = QString::fromStdString(out.root()) + QStringLiteral("/listing.txt");
        auto* memo = form.findChild<OutputView*>("tavMemo1");
        if (byMenu) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    memo->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(memo->viewport(), &event);
            auto* menu = memo->findChild<QMenu*>(QStringLiteral("outputViewContextMenu"));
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
            menu->close();
        } else {
            QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(asked_, std::vector<QString>{QStringLiteral("Save Listing As")});
        QVERIFY(boxes_.size() == 1 && boxes_[0].caption == QStringLiteral("Listing Complete"));

        tavrin::ListingRequest request;
        request.folder = tree.root();
        request.show = tavrin::kShowFilesAndFolders;
        request.scanSubFolders = true;
        request.columns = {true, true, true};
        StringSink expected;
        tavrin::ListFolder(request, expected);
        QVERIFY(expected.text.find("\\011") != std::string::npos);
        QCOMPARE(readFile(answer_), QByteArray::fromStdString(expected.text));
        QCOMPARE(entries(QString::fromStdString(out.root())), QStringList{"listing.txt"});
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

    // A folder that cannot be written (as the unprivileged user, since root may
    // write anywhere): the save fails with its reason, the old file stays as it was,
    // and no temporary file is left.
    void unwritableFolderLeavesTheTarget() {
        tavrin::test::TestTree out;
        const QString folder = QString::fromStdString(out.root()) + QStringLiteral("/locked");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/listing.txt");
        writeFile(path, "old contents\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                          QFile::ExeGroup);
        QFile::setPermissions(QString::fromStdString(out.root()),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
        const tavrin::LineStore store = storeOf({"new", "lines"});
        const int status =
            tavrin::test::RunUnprivileged([&] { return tavrin::WriteListingFile(store, path); });
        QCOMPARE(status, EACCES);
        QCOMPARE(readFile(path), QByteArray("old contents\n"));
        QCOMPARE(entries(folder), QStringList{"listing.txt"});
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
        ::umount(QFile::encodeName(folder).constData());
        QCOMPARE(error, ENOSPC);
        QCOMPARE(after, QByteArray("old contents\n"));
        QCOMPARE(left, QStringList{"listing.txt"});
    }

    // Through the view: the box names the file and the system's reason; a cancelled
    // dialog writes nothing; an empty view asks nothing.
    void failureBoxAndCancel() {
        OutputView view;
        view.saveListingAs();
        QVERIFY(asked_.empty());
        view.appendLine("line");
        answer_ = QStringLiteral("/nonexistent-folder-of-tavrin/listing.txt");
        view.saveListingAs();
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Save Failed"));
        QCOMPARE(boxes_[0].text,
                 QStringLiteral("The listing could not be saved to \"%1\".\r\n\r\n%2")
                     .arg(answer_, QString::fromLocal8Bit(std::strerror(ENOENT))));
        answer_.clear();
        view.saveListingAs();
        QCOMPARE(asked_.size(), std::size_t(2));
        QCOMPARE(boxes_.size(), std::size_t(1));
    }
};

QTEST_MAIN(SaveTest)
#include "test_outputview_save.moc"
